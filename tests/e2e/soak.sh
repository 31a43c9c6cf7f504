#!/usr/bin/env bash
# Soaks a game under Xvfb: random pointer motion and many restarts. Checks that it keeps running
# and answering, and that its resident memory stops growing after a warm-up.
# Usage: soak.sh PROGRAM [RESTARTS]   (default 300; a long run by hand: a few thousand)
set -euo pipefail

game=$1
restarts=${2:-300}
source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession

start_game "$game"
client_rect "$win"
resident() { awk '/^VmRSS/ {print $2}' "/proc/$game_pid/status"; }

RANDOM=7
# The warm-up is a fifth of the restarts, at least one.
warm=$((restarts >= 5 ? restarts / 5 : 1))
after_warmup=$(resident)
for ((i = 1; i <= restarts; i++)); do
  # A few random moves anywhere on the screen, then a click on the picture.
  xdotool mousemove $((RANDOM % screen_width)) $((RANDOM % screen_height)) sleep 0.01 \
    mousemove $((RANDOM % screen_width)) $((RANDOM % screen_height)) sleep 0.01 \
    mousemove $((cx + RANDOM % width)) $((cy + RANDOM % height)) click 1
  ((i == warm)) && after_warmup=$(resident)
  ! process_ended "$game_pid" || fail "the game died after $i restarts"
done
# Still answering: a click puts the cursor back home. Once it has, the game has taken every
# click before it too, so its memory is read after all the restarts.
xdotool mousemove $((cx + 10)) $((cy + 10)) click 1
within 30 pointer_at $((cx + width / 2)) $((cy + height / 2)) ||
  fail "no answer to a click after the soak"
final=$(resident)

growth=$((final - after_warmup))
echo "$(basename "$game"): $restarts restarts; resident $((after_warmup / 1024)) MB after $warm," \
  "$((final / 1024)) MB at the end ($growth kB growth)"
# Allocator and X caches settle within the warm-up; a leak of anything picture-sized per restart
# (a bitmap is over 800 kB) shows at once. Leaks of a few hundred bytes, such as a model, are
# LeakSanitizer's to find, in the window tests.
((growth < 1024)) || fail "resident memory grew by $growth kB after warm-up"
