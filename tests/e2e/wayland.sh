#!/usr/bin/env bash
# Plays a game in a real Wayland compositor: sway on its headless backend, either through XWayland
# (as a desktop session starts it) or as a native Wayland client with XWayland off. A virtual mouse
# (wayvnc, fed by vnc_pointer) steers it, and the compositor's screenshots (grim) judge it: the
# scenario of scenario.sh. Run as root, the compositor and the game run as nobody. In the mode
# "scales" the game runs natively beside a second output of scale 2, opens there and is moved
# from one output to the other, and must be drawn crisp at scale 2 each time. In the mode "lost" the
# game runs natively and the compositor is killed: the game must end at once, with status 2 and
# one line.
# Usage: wayland.sh xwayland|native|scales|lost PROGRAM CLIENT_WIDTH CLIENT_HEIGHT VNC_POINTER
set -euo pipefail

mode=$1 game=$2 width=$3 height=$4 pointer=$5
title="Poisel$(printf '%50s' '')Click screen to restart"
source "$(dirname "$0")/../../scripts/helpers.sh"
for tool in sway Xwayland grim wayvnc swaymsg jq setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

open_session_folder

# Commands run as the test's user: under root, nobody (an account every system has, which XWayland
# can name when it lets the user's own clients in), so that nothing is made on the machine for the
# test; else whoever runs this.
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
user_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8)
run() { "${as_user[@]}" "${user_env[@]}" "$@"; }
# Starts "$@" as the user in the background, output to the log $1; sets started to its process id.
start() {
  local log=$1
  shift
  (exec "${as_user[@]}" "${user_env[@]}" "$@" >"$work/$log" 2>&1) &
  started=$!
  session_pids+=("$started")
}

printf 'output HEADLESS-1 resolution %s\nxwayland %s\n' "$session_screen" \
  "$([[ $mode == xwayland ]] && echo enable || echo disable)" >"$work/sway.conf"
start sway.log WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf"
sway_pid=$started
sway_ready() { compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && compgen -G "$runtime/wayland-?" >/dev/null; }
within 100 sway_ready || { cat "$work/sway.log" >&2; fail "sway did not start"; }
swaysock=$(compgen -G "$runtime/sway-ipc.*.sock")
wayland=$(basename "$(compgen -G "$runtime/wayland-?" | head -n 1)")
sway_msg() { run SWAYSOCK="$swaysock" swaymsg "$@"; }
x_display=
if [[ $mode == xwayland ]]; then
  # Programs that the session starts get its XWayland display: ask it.
  sway_msg "exec echo \$DISPLAY >$work/display" >/dev/null
  within 100 test -s "$work/display" || fail "sway started no XWayland"
  x_display=$(cat "$work/display")
  # sway may start XWayland only when the first X client comes, which takes a while on a busy
  # machine: wait until it answers.
  x_up() { run DISPLAY="$x_display" xprop -root >/dev/null 2>&1; }
  within 300 x_up || { cat "$work/sway.log" >&2; fail "XWayland does not answer on $x_display"; }
fi

# The virtual mouse, on a loopback port that no one else uses.
for _ in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  start wayvnc.log WAYLAND_DISPLAY="$wayland" wayvnc 127.0.0.1 "$port"
  vnc_pid=$started
  if within 50 "$pointer" "$port" move 5 5 2>/dev/null; then break; fi
  kill "$vnc_pid" 2>/dev/null || true
  vnc_pid=
done
[[ -n "${vnc_pid:-}" ]] || { cat "$work/wayvnc.log" >&2; fail "no virtual mouse"; }
# A mouse moves through the points between, as a hand does, in a few steps.
at_x=5 at_y=5
move_to() {
  local steps=5 step args=()
  for ((step = 1; step <= steps; step++)); do
    args+=(move $((at_x + ($1 - at_x) * step / steps)) $((at_y + ($2 - at_y) * step / steps)))
  done
  "$pointer" "$port" "${args[@]}"
  at_x=$1 at_y=$2
}
click_at() {
  move_to "$1" "$2"
  "$pointer" "$port" move "$1" "$2" click
}

if [[ $mode == scales ]]; then
  # A screen of scale 2, as many layout pixels as the first, to its right; new windows open there.
  sway_msg create_output >/dev/null
  sway_msg output HEADLESS-2 resolution $((2 * screen_width))x$((2 * screen_height)) \
    position "$screen_width" 0 scale 2 >/dev/null
  sway_msg focus output HEADLESS-2 >/dev/null
fi

# A copy in the test's own folder, which the test's user can reach wherever the build lies.
cp "$game" "$work/game"
# Natively, DISPLAY names an X display with no server behind it, as one left over from another
# session does: the game must find that out and play natively all the same.
if [[ $mode == native || $mode == lost ]]; then
  x_display=:$(free_x_display)
fi
start game.log WAYLAND_DISPLAY="$wayland" ${x_display:+DISPLAY=$x_display} "$work/game"
game_pid=$started
shell=$([[ $mode == xwayland ]] && echo xwayland || echo xdg_shell)
game_node() {
  sway_msg -t get_tree | jq -c --argjson pid "$game_pid" \
    '.. | objects | select(.pid? == $pid and .name? != null)' | head -n 1
}
window_up() { node=$(game_node) && [[ -n "$node" ]]; }
within 300 window_up || {
  cat "$work/game.log" >&2
  tail -n 20 "$work/sway.log" >&2
  fail "no game window"
}
[[ "$(jq -r .name <<<"$node")" == "$title" ]] || fail "title: $(jq -r .name <<<"$node")"
[[ "$(jq -r .shell <<<"$node")" == "$shell" ]] || fail "a $(jq -r .shell <<<"$node") window, not $shell"
# Natively the app id ties the window to its launcher, org.poisels.GAME.desktop.
app_id=org.poisels.$(basename "$game")
[[ $shell == xwayland || "$(jq -r .app_id <<<"$node")" == "$app_id" ]] ||
  fail "app id $(jq -r .app_id <<<"$node"), not $app_id"
cx=$(jq '.rect.x + .window_rect.x' <<<"$node")
cy=$(jq '.rect.y + .window_rect.y' <<<"$node")
size=$(jq -r '"\(.window_rect.width)x\(.window_rect.height)"' <<<"$node")
[[ "$size" == "${width}x$height" ]] || fail "client $size"
client="${width}x${height}+${cx}+${cy}"
echo "$mode: window '$title', a $shell client ${size} at $cx,$cy"

if [[ $mode == lost ]]; then
  kill "$sway_pid"
  begin=$(date +%s%N)
  within 50 process_ended "$game_pid" || fail "still running 5 s after the compositor was killed"
  ended=$((($(date +%s%N) - begin) / 1000000))
  status=0
  wait "$game_pid" || status=$?
  ((status == 2)) || fail "status $status once the compositor was killed: $(cat "$work/game.log")"
  line="lost the connection to the Wayland display \"$wayland\" (WAYLAND_DISPLAY)"
  { (($(wc -l <"$work/game.log") == 1)) && grep -qF "$line" "$work/game.log"; } ||
    fail "wrote $(cat "$work/game.log")"
  ((ended <= 1000)) || fail "ended $ended ms after the compositor was killed"
  echo "compositor killed: ended in $ended ms with status 2, '$(cat "$work/game.log")'"
  exit 0
fi

# The game's client area in the device pixels of output $1, as WxH+X+Y.
client_on() {
  local node output
  node=$(game_node)
  output=$(sway_msg -t get_outputs | jq -c --arg name "$1" '.[] | select(.name == $name)')
  jq -rn --argjson n "$node" --argjson o "$output" '$o.scale as $s |
    "\($n.window_rect.width * $s)x\($n.window_rect.height * $s)" +
    "+\(($n.rect.x + $n.window_rect.x - $o.rect.x) * $s)+\(($n.rect.y + $n.window_rect.y - $o.rect.y) * $s)"'
}
# Device pixels of the client area on output HEADLESS-2 that differ from the mean of their
# aligned 2 x 2 block: none where the compositor doubles a picture drawn at scale 1, many along
# every edge of one drawn at scale 2.
sharpness() {
  run WAYLAND_DISPLAY="$wayland" grim -o HEADLESS-2 "$work/hidpi.png"
  convert "$work/hidpi.png" -crop "$(client_on HEADLESS-2)" +repage "$work/client.png"
  convert "$work/client.png" -scale 50% -scale 200% "$work/doubled.png"
  pixels_differing "$work/client.png" "$work/doubled.png"
}
# Crisp: more sharp pixels than the cart's rim alone gives at scale 2.
crisp() { sharp=$(sharpness) && ((sharp > 200)); }
# Whether the game's window is on output $1.
on_output() {
  [[ "$(sway_msg -t get_tree | jq -r --argjson pid "$game_pid" \
    '.. | objects | select(.type? == "output") | select([.. | objects | .pid?] | index($pid)) | .name')" == "$1" ]]
}
move_to_output() {
  sway_msg "[pid=$game_pid] move container to output $1" >/dev/null
  within 30 on_output "$1" || fail "the window did not move to $1"
}
drawn_on_one() {
  run WAYLAND_DISPLAY="$wayland" grim -o HEADLESS-1 "$work/one.png"
  [[ "$(cart_box_in "$work/one.png" "$(client_on HEADLESS-1)")" != 0x0* ]]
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

if [[ $mode == scales ]]; then
  within 50 crisp || fail "opened on the scale-2 output, yet drawn at scale 1: $sharp sharp pixels"
  echo "opened on the scale-2 output: $sharp device pixels sharper than a doubled picture"
  move_to_output HEADLESS-1
  within 30 drawn_on_one || fail "no cart on the scale-1 output"
  move_to_output HEADLESS-2
  within 50 crisp || fail "moved to the scale-2 output, yet drawn at scale 1: $sharp sharp pixels"
  size=$(game_node | jq -r '"\(.window_rect.width)x\(.window_rect.height)"')
  [[ "$size" == "${width}x$height" ]] || fail "client $size after the moves"
  echo "moved to the scale-1 output and back: $sharp device pixels sharper, client still $size"
  close_game
  exit 0
fi

# The driver of the scenario: the virtual mouse and the compositor's screenshots.
shot() { run WAYLAND_DISPLAY="$wayland" grim "$work/$1.png"; }
pointer_to() { move_to "$@"; }
after_restart() {
  if [[ $mode == xwayland ]]; then
    # XWayland moves its own idea of the pointer home, not the compositor's.
    echo "XWayland pointer after the restart: $(run DISPLAY="$x_display" xdotool getmouselocation 2>/dev/null || echo unknown)"
  fi
}
source "$(dirname "$0")/scenario.sh"
play_scenario

close_game
