#!/usr/bin/env bash
# Plays a game for real: under Xvfb with openbox, steered by xdotool and judged from screenshots.
# Usage: game.sh PROGRAM CLIENT_WIDTH CLIENT_HEIGHT
set -euo pipefail

game=$1
expected="$2x$3"
title="Poisel$(printf '%50s' '')Click screen to restart"

source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession
start_game "$game"

[[ "$(xdotool getwindowname "$win")" == "$title" ]] || fail "title: '$(xdotool getwindowname "$win")'"
client_rect "$win"
[[ "${width}x${height}" == "$expected" ]] || fail "client ${width}x${height}"
((cx == (1024 - width) / 2 && cy == (768 - height) / 2)) || fail "client at $cx,$cy: not centred"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
if ! grep -q "minimum size: $width by $height" <<<"$hints" ||
  ! grep -q "maximum size: $width by $height" <<<"$hints"; then
  fail "resizable: $hints"
fi
has_icon() { xprop -id "$win" _NET_WM_ICON | grep -q 'Icon ('; }
within 30 has_icon || fail "no window icon"
# The launcher finds its window by the class it names.
name=$(basename "$game")
launcher="$(dirname "$0")/../../packaging/org.poisels.$name.desktop"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$launcher")
[[ -n "$wm_class" ]] || fail "no StartupWMClass in $launcher"
xprop -id "$win" WM_CLASS | grep -q ", \"$wm_class\"\$" || fail "$(xprop -id "$win" WM_CLASS), not $wm_class"
echo "window: '$title', client ${width}x${height} at $cx,$cy, fixed size, with its icon, class $wm_class"

pointer_at() {
  [[ "$(xdotool getmouselocation --shell | head -n 2 | tr '\n' ' ')" == "X=$1 Y=$2 " ]]
}
home_x=$((cx + width / 2))
home_y=$((cy + height / 2))
within 30 pointer_at "$home_x" "$home_y" || fail "cursor not moved to the client centre"
echo "cursor moved to client ($((width / 2)), $((height / 2)))"

shot() { import -window root "$work/$1.png"; }
client="${width}x${height}+${cx}+${cy}"
cart_box() { cart_box_in "$work/$1.png" "$client"; }
cart_x() { cart_x_in "$work/$1.png" "$client"; }
same() { same_picture "$work/$1.png" "$work/$2.png"; }

drawn() {
  shot start
  [[ "$(cart_box start)" != 0x0* ]]
}
within 20 drawn || fail "no cart on screen"
start_x=$(cart_x start)
# The link's fall pushes the cart a little before the first shot, more on a busy machine; the
# window tests check the exact start.
((start_x >= width / 2 - 40 && start_x <= width / 2 + 40)) || fail "cart starts at x $start_x"

# Steer right: the cart follows the cursor.
xdotool mousemove $((cx + width / 2 + 150)) "$home_y"
sleep 0.6
shot steered
steered_x=$(cart_x steered)
((steered_x > start_x + 5)) || fail "cart did not follow the cursor: $start_x -> $steered_x"
echo "cart followed the cursor: x $start_x -> $steered_x"

# Far right, beyond the window: the cart leaves the view and everything freezes.
xdotool mousemove 1023 "$home_y"
stopped() {
  shot a
  sleep 0.3
  shot b
  same a b
}
within 100 stopped || fail "the game did not stop after the cart left the view"
box=$(cart_box b)
# At most the left part of the disc is still in view, its centre just beyond the right edge.
[[ "$box" == 0x0* ]] || (($(cart_x b) > width - 30)) || fail "stopped with the cart at $box"
echo "stopped once the cart left the view"

# A click anywhere on the picture starts a new game, cart centred and running again.
xdotool mousemove $((cx + 100)) $((cy + height - 20)) click 1
within 30 pointer_at "$home_x" "$home_y" || fail "restart did not move the cursor home"
shot restarted
restart_x=$(cart_x restarted)
((restart_x >= width / 2 - 40 && restart_x <= width / 2 + 40)) || fail "restart cart at x $restart_x"
sleep 0.3
shot later
same restarted later && fail "the restarted game does not run"
echo "a click restarted the game"

close_window "$win" "$game_pid" || fail "the window did not close"
wait "$game_pid" || fail "the game exited with $?"
echo "closed cleanly"
