#!/usr/bin/env bash
# Runs a game natively in a real Wayland compositor (scripts/waylandsession.sh) beside a second
# output of scale 2: it opens there, is moved to the first output and back, and must be drawn
# crisp at scale 2 each time, at its size in layout pixels.
# Usage: wayland_scales.sh PROGRAM CLIENT_WIDTH CLIENT_HEIGHT VNC_POINTER
set -euo pipefail

game=$1 width=$2 height=$3
source "$(dirname "$0")/../../scripts/waylandsession.sh"
start_waylandsession native "$4"
# A screen of scale 2, as many layout pixels as the first, to its right; new windows open there.
sway_msg create_output >/dev/null
sway_msg output HEADLESS-2 resolution $((2 * screen_width))x$((2 * screen_height)) \
  position "$screen_width" 0 scale 2 >/dev/null
sway_msg focus output HEADLESS-2 >/dev/null
start_wayland_game "$game"
size=$(client_size)
[[ "$size" == "${width}x$height" ]] || fail "client $size"

# Device pixels of the client area on output HEADLESS-2 that differ from the mean of their
# aligned 2 x 2 block: none where the compositor doubles a picture drawn at scale 1, many along
# every edge of one drawn at scale 2.
sharpness() {
  wl_run WAYLAND_DISPLAY="$wayland" grim -o HEADLESS-2 "$work/hidpi.png"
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
  wl_run WAYLAND_DISPLAY="$wayland" grim -o HEADLESS-1 "$work/one.png"
  [[ "$(cart_box_in "$work/one.png" "$(client_on HEADLESS-1)")" != 0x0* ]]
}

within 50 crisp || fail "opened on the scale-2 output, yet drawn at scale 1: $sharp sharp pixels"
echo "opened on the scale-2 output: $sharp device pixels sharper than a doubled picture"
move_to_output HEADLESS-1
within 30 drawn_on_one || fail "no cart on the scale-1 output"
move_to_output HEADLESS-2
within 50 crisp || fail "moved to the scale-2 output, yet drawn at scale 1: $sharp sharp pixels"
size=$(client_size)
[[ "$size" == "${width}x$height" ]] || fail "client $size after the moves"
echo "moved to the scale-1 output and back: $sharp device pixels sharper, client still $size"
close_game
