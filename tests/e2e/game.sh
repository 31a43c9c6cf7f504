#!/usr/bin/env bash
# Plays a game for real: under Xvfb with openbox, steered by xdotool and judged from screenshots.
# Checks the window as the window manager sees it, then plays the scenario of scenario.sh.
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
((cx == (screen_width - width) / 2 && cy == (screen_height - height) / 2)) || fail "client at $cx,$cy: not centred"
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
if ! grep -q "minimum size: $width by $height" <<<"$hints" ||
  ! grep -q "maximum size: $width by $height" <<<"$hints"; then
  fail "resizable: $hints"
fi
has_icon() { xprop -id "$win" _NET_WM_ICON | grep -q 'Icon ('; }
within 30 has_icon || fail "no window icon"
# The launcher finds its window by the class it names: the installed launcher, for a game
# installed in a bin or games folder, else the source tree's.
name=$(basename "$game")
case $(basename "$(dirname "$game")") in
  bin | games) launcher="$(dirname "$game")/../share/applications/org.poisels.$name.desktop" ;;
  *) launcher="$(dirname "$0")/../../packaging/org.poisels.$name.desktop" ;;
esac
[[ -f "$launcher" ]] || fail "no launcher $launcher"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$launcher")
[[ -n "$wm_class" ]] || fail "no StartupWMClass in $launcher"
xprop -id "$win" WM_CLASS | grep -q ", \"$wm_class\"\$" || fail "$(xprop -id "$win" WM_CLASS), not $wm_class"
echo "window: '$title', client ${width}x${height} at $cx,$cy, fixed size, with its icon, class $wm_class"

home_x=$((cx + width / 2))
home_y=$((cy + height / 2))
within 30 pointer_at "$home_x" "$home_y" || fail "cursor not moved to the client centre"
echo "cursor moved to client ($((width / 2)), $((height / 2)))"

# The driver of the scenario: xdotool's pointer and ImageMagick's screenshots of the X screen.
client="${width}x${height}+${cx}+${cy}"
shot() { import -window root "$work/$1.png"; }
pointer_to() { xdotool mousemove "$1" "$2"; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
# A restart puts the cursor back home.
after_restart() {
  within 30 pointer_at "$home_x" "$home_y" || fail "restart did not move the cursor home"
}
source "$(dirname "$0")/scenario.sh"
play_scenario

close_window "$win" "$game_pid" || fail "the window did not close"
wait "$game_pid" || fail "the game exited with $?"
echo "closed cleanly"
