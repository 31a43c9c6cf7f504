#!/usr/bin/env bash
# Plays a game in a real Wayland compositor (scripts/waylandsession.sh), either through XWayland
# (as a desktop session starts it) or as a native Wayland client with XWayland off: the scenario
# of scenario.sh, steered by the virtual mouse and judged from the compositor's screenshots. In the
# mode "lost" the game runs natively and the compositor is killed: the game must end at once, with
# status 2 and one line.
# Usage: wayland.sh xwayland|native|lost PROGRAM CLIENT_WIDTH CLIENT_HEIGHT VNC_POINTER
set -euo pipefail

mode=$1 game=$2 width=$3 height=$4
title="Poisel$(printf '%50s' '')Click screen to restart"
source "$(dirname "$0")/../../scripts/waylandsession.sh"
start_waylandsession "$([[ $mode == xwayland ]] && echo xwayland || echo native)" "$5"

# Natively, DISPLAY names an X display with no server behind it, as one left over from another
# session does: the game must find that out and play natively all the same.
[[ $mode == xwayland ]] || x_display=:$(free_x_display)
start_wayland_game "$game" DISPLAY="$x_display"
shell=$([[ $mode == xwayland ]] && echo xwayland || echo xdg_shell)
[[ "$(jq -r .name <<<"$wl_node")" == "$title" ]] || fail "title: $(jq -r .name <<<"$wl_node")"
[[ "$(jq -r .shell <<<"$wl_node")" == "$shell" ]] || fail "a $(jq -r .shell <<<"$wl_node") window, not $shell"
# Natively the app id ties the window to its launcher, org.poisels.GAME.desktop.
app_id=org.poisels.$(basename "$game")
[[ $shell == xwayland || "$(jq -r .app_id <<<"$wl_node")" == "$app_id" ]] ||
  fail "app id $(jq -r .app_id <<<"$wl_node"), not $app_id"
cx=$(jq '.rect.x + .window_rect.x' <<<"$wl_node")
cy=$(jq '.rect.y + .window_rect.y' <<<"$wl_node")
size=$(client_size)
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

# The driver of the scenario: the virtual mouse and the compositor's screenshots.
shot() { wl_run WAYLAND_DISPLAY="$wayland" grim "$work/$1.png"; }
pointer_to() { move_to "$@"; }
after_restart() {
  if [[ $mode == xwayland ]]; then
    # XWayland moves its own idea of the pointer home, not the compositor's.
    echo "XWayland pointer after the restart: $(wl_run DISPLAY="$x_display" xdotool getmouselocation 2>/dev/null || echo unknown)"
  fi
}
# Natively the game's pointer stays where the click leaves it: the click for a new game is given
# at the centre, where X11 and XWayland put the pointer on a restart.
[[ $mode == xwayland ]] || click_x=$((width / 2))
source "$(dirname "$0")/scenario.sh"
play_scenario

close_game
