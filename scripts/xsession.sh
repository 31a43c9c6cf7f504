# shellcheck shell=bash
# A private X session for running the games: Xvfb on a free display with openbox and a session
# bus of its own, HOME and the XDG folders in a temporary folder. Source it (which only defines
# functions), then call start_xsession. It sets DISPLAY and DBUS_SESSION_BUS_ADDRESS, leaves the
# folder in $work, and stops everything it started (and removes $work) on exit. The screen is
# session_screen (see helpers.sh). Shared by the end-to-end tests and the tools in scripts/.

# shellcheck source=scripts/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

start_xsession() {
  open_session_folder
  export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # A private session: no Wayland, no chosen platform, and not the user's session bus but one of
  # its own, as a desktop session has (Qt joins it for accessibility and desktop settings).
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    --print-address=3 3>"$work/bus-address" 2>"$work/bus.log" &
  session_pids+=($!)
  within 100 test -s "$work/bus-address" || fail "no session bus: $(cat "$work/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
  export DBUS_SESSION_BUS_ADDRESS
  Xvfb -displayfd 3 -screen 0 "${session_screen}x24" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  session_pids+=($!)
  within 100 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  session_pids+=($!)
  # openbox claims the screen before it loads its theme, which on its first start on a fresh
  # system builds the font caches and takes seconds; a window mapped meanwhile is never managed
  # (it stays unmapped). The theme's name on the root window says the loading is over.
  within 300 sh -c 'xprop -root _OB_THEME | grep -q "="' || fail "no window manager"
  # Xvfb starts the pointer at the screen's centre, which is where the games put it.
  xdotool mousemove 5 5
}

# Sets cx, cy, width and height to the client rectangle of window $1, in screen pixels.
# shellcheck disable=SC2034  # they are the caller's
client_rect() {
  local info
  info=$(xwininfo -id "$1")
  cx=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  cy=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/^ *Width: *//p' <<<"$info")
  height=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Closes window $1 through the window manager (alt+F4), as a player would, and waits until
# process $2 has exited. A busy machine can lose the key while the activation settles, so it tries
# a few times.
close_window() {
  local win=$1 pid=$2
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4 2>/dev/null || true
    within 30 process_ended "$pid" && return 0
  done
  return 1
}

# Starts the command "$@" as the game, its output in the session folder; sets game_started (the
# time in ns just before), game_pid and, once the window shows, win.
start_game() {
  # shellcheck disable=SC2034  # the caller's
  game_started=$(date +%s%N)
  "$@" >"$work/game.log" 2>&1 &
  game_pid=$!
  session_pids+=("$game_pid")
  win=$(game_window) || fail "no game window; the game wrote: $(cat "$work/game.log")"
}

# Waits for the game's window and prints its id.
game_window() {
  timeout 10 xdotool search --sync --onlyvisible --name '^Poisel ' | head -n 1
}
