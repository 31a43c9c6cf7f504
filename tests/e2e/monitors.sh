#!/usr/bin/env bash
# Moves a game between two monitors of one X screen whose scale factors differ (two RandR
# monitors, QT_SCREEN_SCALE_FACTORS), both ways and from either side: on each monitor the window
# must take that monitor's size, in its fixed size hints too, and show the whole picture.
# Usage: monitors.sh PROGRAM CLIENT_WIDTH CLIENT_HEIGHT
set -euo pipefail

game=$1 game_width=$2 game_height=$3
# A screen two monitors wide. Xvfb keeps the monitors only while it does not reset, which the
# session's own Xvfb never does.
session_screen=3840x1080
source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession
xrandr --setmonitor left 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor right 1920/508x1080/286+1920+0 none >/dev/null
(($(xrandr --listmonitors | sed -n 's/^Monitors: //p') == 2)) || fail "no two monitors"

# Whether window $win is painted white at its four corners (an unpainted window shows grey or
# black there), in a picture w x h. The colour is compared, not its name: a picture with no
# colour but grey, such as a game over whose cart has left it, is saved in grey levels, where
# white is named gray(255).
painted() {
  local corner
  import -window "$win" "$work/client.png"
  for corner in "0,0" "$(($1 - 1)),0" "0,$(($2 - 1))" "$(($1 - 1)),$(($2 - 1))"; do
    [[ "$(convert "$work/client.png" -format \
      "%[fx:p{$corner}.r == 1 && p{$corner}.g == 1 && p{$corner}.b == 1]" info:)" == 1 ]] ||
      return 1
  done
}

# Checks window $win at factor $1, described as $2: its client size and size hints, and a
# picture painted to its corners.
expect_at() {
  local where=$2 w=$((game_width * $1)) h=$((game_height * $1)) hints
  within 30 sh -c "xwininfo -id $win | grep -q 'Width: *$w\$'" || true
  client_rect "$win"
  [[ "${width}x$height" == "${w}x$h" ]] || fail "$where: client ${width}x$height, not ${w}x$h"
  hints=$(xprop -id "$win" WM_NORMAL_HINTS)
  { grep -q "minimum size: $w by $h" <<<"$hints" && grep -q "maximum size: $w by $h" <<<"$hints"; } ||
    fail "$where: size hints $(tr -s ' \n' ' ' <<<"$hints")"
  within 30 painted "$w" "$h" || fail "$where: not painted to its corners"
  echo "$where: client ${w}x$h, hints alike, painted to its corners"
}

# Moves window $win to x $1 (y 200) on the monitor of factor $2, and the pointer with it, over
# the middle of its picture: the cart follows the pointer, so it stays in the middle, as it began.
# Left where it was, the pointer would drive the cart out of the picture, and a game ended at an
# edge may reach a corner with its link.
move_to() {
  xdotool windowmove "$win" "$1" 200 mousemove $(($1 + $2 * game_width / 2)) $((200 + $2 * game_height / 2))
}

for factors in "1;2" "2;1"; do
  export QT_SCREEN_SCALE_FACTORS=$factors
  left=${factors%;*} right=${factors#*;}
  start_game "$game"
  expect_at "$left" "$factors, opened on the left"
  move_to 2200 "$right"
  expect_at "$right" "$factors, moved right"
  move_to 200 "$left"
  expect_at "$left" "$factors, moved back"
  close_window "$win" "$game_pid" || fail "the window did not close"
done
