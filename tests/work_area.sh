#!/usr/bin/env bash
# Runs the work area test (work_area_test.cpp) on an Xvfb server of its own whose root window
# names a work area that leaves a 40 px panel out at the top and a 60 px one at the left, as a
# desktop's window manager names it; there is no window manager, so the window lands where the
# program puts it. The server keeps the root window's properties between clients (-noreset). Stops
# the server at the end.
# Usage: work_area.sh WORK_AREA_TEST
set -euo pipefail
program=$1
source "$(dirname "$0")/../scripts/helpers.sh"
open_session_folder
display=:$(free_x_display)
Xvfb "$display" -screen 0 "${session_screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
session_pids+=($!)
within 100 xprop -display "$display" -root >/dev/null 2>&1 ||
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
xprop -display "$display" -root -f _NET_WORKAREA 32c \
  -set _NET_WORKAREA "60, 40, $((screen_width - 60)), $((screen_height - 40))"
env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program"
