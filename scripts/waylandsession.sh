# shellcheck shell=bash
# A private Wayland session for running the games: sway on its headless backend, through XWayland
# (as a desktop session starts it) or with XWayland off, a virtual mouse (wayvnc, fed by the
# vnc_pointer tool) and the compositor's screenshots (grim). Run as root, the compositor and the
# games run as nobody, an account every system has, so that nothing is made on the machine; else
# as whoever runs this. Source it (which only defines functions), then call
# start_waylandsession xwayland|native VNC_POINTER. It sets wayland (the display's name), x_display
# (XWayland's, or empty) and the functions below, leaves the folder in $work, and stops everything
# it started (and removes $work) on exit. The first output is session_screen (see helpers.sh).
# Its helpers with names that a test could well choose for its own (run, start, started, pointer,
# port, node) begin with wl_. Shared by the Wayland tests.

# shellcheck source=scripts/helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/helpers.sh"

start_waylandsession() {
  local with=$1 tool _
  wl_pointer=$2
  for tool in sway Xwayland grim wayvnc swaymsg jq setpriv; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
  open_session_folder
  as_user=()
  if ((EUID == 0)); then
    owner=nobody:$(id -gn nobody)
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    chown "$owner" "$work"
    chmod 755 "$work"
  fi
  runtime=$work/runtime
  mkdir "$runtime"
  [[ -z "${owner:-}" ]] || chown "$owner" "$runtime"
  chmod 700 "$runtime"
  # A clean environment: nothing of a session this machine may have.
  user_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime"
    LANG=C.UTF-8)

  printf 'output HEADLESS-1 resolution %s\nxwayland %s\n' "$session_screen" \
    "$([[ $with == xwayland ]] && echo enable || echo disable)" >"$work/sway.conf"
  wl_start sway.log WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf"
  # shellcheck disable=SC2034  # the caller's
  sway_pid=$wl_started
  within 100 sway_ready || { cat "$work/sway.log" >&2; fail "sway did not start"; }
  swaysock=$(compgen -G "$runtime/sway-ipc.*.sock")
  wayland=$(basename "$(compgen -G "$runtime/wayland-?" | head -n 1)")
  x_display=
  if [[ $with == xwayland ]]; then
    # Programs that the session starts get its XWayland display: ask it.
    sway_msg "exec echo \$DISPLAY >$work/display" >/dev/null
    within 100 test -s "$work/display" || fail "sway started no XWayland"
    x_display=$(cat "$work/display")
    # sway may start XWayland only when the first X client comes, which takes a while on a busy
    # machine: wait until it answers.
    within 300 x_up || { cat "$work/sway.log" >&2; fail "XWayland does not answer on $x_display"; }
  fi

  # The virtual mouse, on a loopback port that no one else uses.
  vnc_pid=
  for _ in 1 2 3 4 5; do
    wl_port=$((20000 + RANDOM % 20000))
    wl_start wayvnc.log WAYLAND_DISPLAY="$wayland" wayvnc 127.0.0.1 "$wl_port"
    vnc_pid=$wl_started
    if within 50 "$wl_pointer" "$wl_port" move 5 5 2>/dev/null; then break; fi
    stop_child "$vnc_pid"
    vnc_pid=
  done
  [[ -n "$vnc_pid" ]] || { cat "$work/wayvnc.log" >&2; fail "no virtual mouse"; }
  at_x=5 at_y=5
}

# Runs "$@" as the session's user, in its environment.
wl_run() { "${as_user[@]}" "${user_env[@]}" "$@"; }
# Starts "$@" as the user in the background, output to the log $1; sets wl_started to its process
# id.
wl_start() {
  local log=$1
  shift
  (exec "${as_user[@]}" "${user_env[@]}" "$@" >"$work/$log" 2>&1) &
  wl_started=$!
  session_pids+=("$wl_started")
}
sway_ready() { compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && compgen -G "$runtime/wayland-?" >/dev/null; }
x_up() { wl_run DISPLAY="$x_display" xprop -root >/dev/null 2>&1; }
sway_msg() { wl_run SWAYSOCK="$swaysock" swaymsg "$@"; }

# The mouse moves through the points between, as a hand does, in a few steps.
move_to() {
  local steps=5 step args=()
  for ((step = 1; step <= steps; step++)); do
    args+=(move $((at_x + ($1 - at_x) * step / steps)) $((at_y + ($2 - at_y) * step / steps)))
  done
  "$wl_pointer" "$wl_port" "${args[@]}"
  at_x=$1 at_y=$2
}
click_at() {
  move_to "$1" "$2"
  "$wl_pointer" "$wl_port" move "$1" "$2" click
}

# Starts game $1 in the session, copied into the session's folder, which its user can reach
# wherever the build lies, with the settings that follow; waits for its window. Sets game_started
# (the time in ns just before it started), game_pid and wl_node, the window's node in sway's tree
# (JSON).
start_wayland_game() {
  cp "$1" "$work/game"
  # shellcheck disable=SC2034  # the caller's
  game_started=$(date +%s%N)
  wl_start game.log WAYLAND_DISPLAY="$wayland" "${@:2}" "$work/game"
  game_pid=$wl_started
  within 300 window_up || {
    cat "$work/game.log" >&2
    tail -n 20 "$work/sway.log" >&2
    fail "no game window"
  }
}
game_node() {
  sway_msg -t get_tree | jq -c --argjson pid "$game_pid" \
    '.. | objects | select(.pid? == $pid and .name? != null)' | head -n 1
}
window_up() { wl_node=$(game_node) && [[ -n "$wl_node" ]]; }
# The game's client size, WxH.
client_size() { game_node | jq -r '"\(.window_rect.width)x\(.window_rect.height)"'; }

# The game's client area in the device pixels of output $1, as WxH+X+Y.
client_on() {
  local node output
  node=$(game_node)
  output=$(sway_msg -t get_outputs | jq -c --arg name "$1" '.[] | select(.name == $name)')
  jq -rn --argjson n "$node" --argjson o "$output" '$o.scale as $s |
    "\($n.window_rect.width * $s)x\($n.window_rect.height * $s)" +
    "+\(($n.rect.x + $n.window_rect.x - $o.rect.x) * $s)+\(($n.rect.y + $n.window_rect.y - $o.rect.y) * $s)"'
}

# Closes the game through the compositor, as the window's close button does: it must end with
# status 0, having written nothing on its output.
close_game() {
  sway_msg "[pid=$game_pid] kill" >/dev/null
  within 30 process_ended "$game_pid" || fail "the game did not end when its window was closed"
  local status=0
  wait "$game_pid" || status=$?
  ((status == 0)) || fail "the game exited with status $status"
  if [[ -s "$work/game.log" ]]; then
    echo "the game wrote:" >&2
    cat "$work/game.log" >&2
    fail "output"
  fi
  echo "closed cleanly, status 0, nothing written on its output"
}
