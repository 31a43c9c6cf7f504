#!/usr/bin/env bash
# Runs the work area test (work_area_test.cpp) on an Xvfb server of its own, which has no window
# manager: the test names the work area itself, as a desktop's window manager does, and the window
# lands where the program puts it. Stops the server at the end.
# Usage: work_area.sh WORK_AREA_TEST
set -euo pipefail
program=$1
source "$(dirname "$0")/../scripts/helpers.sh"
open_session_folder
display=:$(free_x_display)
Xvfb "$display" -screen 0 "${session_screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
session_pids+=($!)
within 100 xprop -display "$display" -root >/dev/null 2>&1 ||
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program"
