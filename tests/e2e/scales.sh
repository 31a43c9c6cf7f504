#!/usr/bin/env bash
# Starts a game under each of Qt's scale settings, under Xvfb with openbox. A factor that Qt can
# use, whole or fractional, gives a window of the scaled size with the whole picture in it: the
# cart at its scaled size and the link beside it. One that gives the window a pixel ratio that no
# usable window can be drawn at (below 0.1 or above 32, or no finite number) gives one plain line
# that names the setting, and status 1, within a second. A value that Qt ignores (no number at
# all, a factor for a screen that is not there) is ignored: the game plays at its usual size.
# Usage: scales.sh PROGRAM CLIENT_WIDTH CLIENT_HEIGHT
set -euo pipefail

game=$1 game_width=$2 game_height=$3
source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession

# The bounding box (WxH+X+Y) of the pixels of colour $2 in the client area of screenshot $1.
box_of() {
  convert -quiet "$1" -crop "$client" +repage -fill black -fuzz 5% +opaque "$2" -format %@ info:
}

shot=$work/shot.png
# Whether a screenshot shows the red cart and the blue link.
drawn() {
  import -window root "$shot"
  [[ "$(box_of "$shot" '#ff0000')" != 0x0* && "$(box_of "$shot" '#0000ff')" != 0x0* ]]
}

# Plays under the setting $1 and prints the cart's width and the scale that Qt applied, which
# must be one of $2...: the window has that scale's size and the link is drawn.
play_scaled() {
  local setting=$1 factors=("${@:2}") factor applied=
  env "$setting" "$game" >"$work/game.log" 2>&1 &
  game_pid=$!
  session_pids+=("$game_pid")
  win=$(game_window) || fail "$setting: no game window"
  client_rect "$win"
  client="${width}x${height}+${cx}+${cy}"
  for factor in "${factors[@]}"; do
    awk -v w="$game_width" -v h="$game_height" -v f="$factor" -v gw="$width" -v gh="$height" \
      'BEGIN { exit !(int(w * f + 0.5) == gw && int(h * f + 0.5) == gh) }' && applied=$factor && break
  done
  [[ -n "$applied" ]] || fail "$setting: client ${width}x${height}, not at scale ${factors[*]}"
  within 30 drawn || fail "$setting: no cart or no link on screen"
  local cart
  cart=$(box_of "$shot" '#ff0000')
  ! grep -q QPainter "$work/game.log" || fail "$setting: $(head -n 3 "$work/game.log")"
  close_window "$win" "$game_pid" || fail "$setting: the window did not close"
  wait "$game_pid" || fail "$setting: the game exited with $?"
  echo "${cart%%x*} $applied"
}

read -r cart_width _ < <(play_scaled QT_SCALE_FACTOR=1 1)
echo "factor 1: client ${game_width}x${game_height}, cart $cart_width px wide"
for factor in 0.5 0.75 1.25 1.5 2; do
  for variable in QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS; do
    allowed=("$factor")
    # Qt 6.8 ignores a screen's own factor below 1 (6.4 applies it); the game then plays at its
    # usual size.
    [[ $variable == QT_SCREEN_SCALE_FACTORS && $factor == 0.* ]] && allowed+=(1)
    read -r width_now applied < <(play_scaled "$variable=$factor" "${allowed[@]}")
    # Only nearly pure red counts, so the disc's antialiased rim, a pixel or so wide at any scale,
    # is left out on either side.
    awk -v got="$width_now" -v d="$cart_width" -v f="$applied" \
      'BEGIN { exit !(got >= d * f - 3 && got <= d * f + 3) }' ||
      fail "$variable=$factor: cart $width_now px wide, not about $cart_width x $applied"
    echo "$variable=$factor: whole picture at scale $applied, cart $width_now px wide"
  done
done
# Qt ignores a value that is no number (1e309 is none to Qt, too large for a double), a screen's
# factor of 0, and one for a screen that is not there.
for setting in QT_SCALE_FACTOR=abc QT_SCALE_FACTOR=1e309 QT_SCREEN_SCALE_FACTORS=0 \
  "QT_SCREEN_SCALE_FACTORS=1;-2" QT_SCREEN_SCALE_FACTORS=screen=0 "QT_SCREEN_SCALE_FACTORS=screen=1;HDMI-9=40"; do
  read -r width_now _ < <(play_scaled "$setting" 1)
  echo "$setting: ignored, as Qt ignores it; cart $width_now px wide"
done

for setting in QT_SCALE_FACTOR=0 QT_SCALE_FACTOR=-1 QT_SCALE_FACTOR=-0.5 QT_SCALE_FACTOR=nan \
  QT_SCALE_FACTOR=inf QT_SCALE_FACTOR=0.001 QT_SCALE_FACTOR=1e-6 QT_SCALE_FACTOR=0.01 \
  QT_SCALE_FACTOR=100 QT_SCALE_FACTOR=1e6 QT_SCREEN_SCALE_FACTORS=40 QT_FONT_DPI=4000; do
  status=0
  begin=$(date +%s%N)
  timeout 10 env "$setting" "$game" >"$work/out" 2>"$work/err" || status=$?
  ended=$((($(date +%s%N) - begin) / 1000000))
  ((status == 1)) || fail "$setting: status $status: $(head -n 3 "$work/err")"
  ((ended <= 1000)) || fail "$setting: took $ended ms"
  [[ ! -s "$work/out" ]] || fail "$setting: wrote on its output: $(cat "$work/out")"
  (($(wc -l <"$work/err") == 1)) || fail "$setting: not one line: $(head -n 3 "$work/err")"
  grep -q "${setting%%=*}" "$work/err" || fail "$setting: does not name the setting: $(cat "$work/err")"
  echo "$setting: status 1, '$(cat "$work/err")'"
done
