#!/usr/bin/env bash
# Ends a game from outside: its window destroyed (as xdotool windowclose does), where it must end
# with status 0 rather than run on without a window; and its X connection killed (as xkill does),
# where it must end with status 2 and one plain line. And one way a window goes out of sight that
# must not end it: minimised (iconified), it runs on, and restored, it draws its picture again.
# Usage: destroyed.sh PROGRAM
set -euo pipefail

game=$1
source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession

# Waits up to 3 s for the game to end and checks its status and what it wrote.
expect_end() {
  local status=0 how=$1 want=$2 words=$3
  within 30 process_ended "$game_pid" || fail "still running 3 s after $how"
  wait "$game_pid" || status=$?
  ((status == want)) || fail "$how: exited with status $status: $(cat "$work/game.log")"
  if [[ -n "$words" ]] && ! { (($(wc -l <"$work/game.log") == 1)) && grep -q "$words" "$work/game.log"; }; then
    fail "$how: wrote $(cat "$work/game.log")"
  fi
  echo "$(basename "$game"): ended with status $status once $how; wrote '$(cat "$work/game.log")'"
}

start_game "$game"
xdotool windowclose "$win"
expect_end "its window was destroyed" 0 ""

# Minimised, the window manager unmaps the window and marks it iconic; restored, the window is
# mapped again with nothing on it, so a cart on the screen is one that the game drew after it
# had been told of the unmapping.
iconic() { xprop -id "$win" WM_STATE | grep -q 'window state: Iconic'; }
cart_drawn() {
  import -window root "$work/restored.png" && client_rect "$win" &&
    [[ "$(cart_box_in "$work/restored.png" "${width}x${height}+${cx}+${cy}")" != 0x0* ]]
}
# Fails the test if the game has ended.
ended_on_minimise() {
  process_ended "$game_pid" && fail "the game ended when its window was minimised"
  return 0
}
start_game "$game"
xdotool windowminimize --sync "$win"
within 30 iconic || {
  ended_on_minimise
  fail "the window is not iconic once minimised: $(xprop -id "$win" WM_STATE)"
}
xdotool windowactivate --sync "$win" 2>/dev/null || true
within 30 cart_drawn || {
  ended_on_minimise
  fail "minimised and restored, the game did not draw its picture again"
}
ended_on_minimise
echo "$(basename "$game"): minimised, it ran on; restored, it drew its picture again"
xdotool windowclose "$win"
expect_end "its window was destroyed after a minimise" 0 ""

start_game "$game"
xkill -id "$win" >/dev/null
expect_end "its X connection was killed" 2 "lost the connection to the X display \"$DISPLAY\""
