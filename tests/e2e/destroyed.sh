#!/usr/bin/env bash
# Destroys a game's window from outside (as xdotool windowclose does) and checks that the program
# ends with status 0 rather than running on without a window.
# Usage: destroyed.sh PROGRAM
set -euo pipefail

game=$1
source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession
start_game "$game"
xdotool windowclose "$win"
exited() { ! kill -0 "$game_pid" 2>/dev/null || ps -o stat= -p "$game_pid" | grep -q Z; }
within 30 exited || fail "still running 3 s after its window was destroyed"
status=0
wait "$game_pid" || status=$?
((status == 0)) || fail "exited with status $status"
echo "$(basename "$game"): ended with status 0 once its window was destroyed"
