#!/usr/bin/env bash
# Starts a game where its environment works against it, under an Xvfb of its own: an X session
# with no session bus (on a system where libdbus would launch one), sockets named as the Wayland
# display that are no compositor (an X server's, a session bus's), an X display that wants a
# cookie the game lacks, and limits on file descriptors, memory and stack too small to start with.
# Each must end with one plain line of the game's own, last, and status 1, soon; where there is no
# bus, the game plays, and nothing is launched or written. Where the server has stopped, the game waits as long as it does,
# and ends with it.
# A library below Qt that exits, aborts or crashes while Qt starts (the library FAULTS, preloaded)
# ends the game at once with its own status, and what was written meanwhile reaches the player.
# The servers never reset: a server that resets when its last client leaves (xdotool, polling)
# drops a connection that a game makes meanwhile.
# Usage: hostile.sh PROGRAM FAULTS
set -euo pipefail

game=$1 faults=$2
source "$(dirname "$0")/../../scripts/helpers.sh"
open_session_folder
mkdir -m 700 "$work/home" "$work/runtime"

Xvfb -displayfd 3 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
session_pids+=($!)
within 100 test -s "$work/display" || fail "Xvfb did not start"
display=$(cat "$work/display")
export DISPLAY=":$display"

# A command with only the settings given (words without spaces) and a UTF-8 locale (without one,
# Qt 6.8 says so on standard error), as a fresh session would start it: "${alone[@]}" COMMAND.
alone=(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8)

# Runs the game alone; sets status and elapsed (in ms), and what it wrote in $work/err.
run_alone() {
  local begin
  begin=$(date +%s%N)
  status=0
  "${alone[@]}" "$@" >"$work/out" 2>"$work/err" || status=$?
  elapsed=$((($(date +%s%N) - begin) / 1000000))
}

# Checks the last start: status 1, the game's line saying `words` last, nothing on its output,
# within `ms`.
expect_game_line() {
  local name=$1 words=$2 ms=$3
  ((status == 1)) || fail "$name: status $status: $(cat "$work/err")"
  ends_with_game_line "$work/err" "$game" "$words" || fail "$name: wrote $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote on its output: $(cat "$work/out")"
  ((elapsed <= ms)) || fail "$name: took $elapsed ms"
}

# A session bus of the test's own, for its socket only. In a session of its own: once it is stopped,
# the end of any process of the script's group would continue it, where that group has no parent
# in its session.
setsid dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" 2>"$work/bus.log" &
bus_pid=$!
session_pids+=("$bus_pid")
within 100 test -S "$work/bus" || fail "no session bus: $(cat "$work/bus.log")"

# Whatever answers on a socket that is no compositor, every start ends alike: Qt's Wayland
# platform fails in a thread of its own while the program starts, and did at random.
for socket in "/tmp/.X11-unix/X$display" "$work/bus"; do
  for _ in $(seq 20); do
    run_alone WAYLAND_DISPLAY="$socket" "$game"
    expect_game_line "WAYLAND_DISPLAY=$socket" "the Wayland display \"$socket\" (WAYLAND_DISPLAY) does not answer as a compositor" 1000
  done
  echo "WAYLAND_DISPLAY=$socket, 20 starts: status 1, '$(cat "$work/err")', the last in $elapsed ms"
done
# A server that has stopped takes the connection and does not answer: the game waits, as it must
# for a slow one, longer than a start was ever given (20 s), and ends at once when the server
# ends.
kill -STOP "$bus_pid"
"${alone[@]}" WAYLAND_DISPLAY="$work/bus" "$game" >"$work/out" 2>"$work/err" &
waiting=$!
session_pids+=("$waiting")
# Another, with a setting Qt warns of, is ended by the player while it waits: what Qt said stays.
"${alone[@]}" WAYLAND_DISPLAY="$work/bus" QT_SCALE_FACTOR_ROUNDING_POLICY=nonsense "$game" \
  >"$work/out-ended" 2>"$work/err-ended" &
ended=$!
session_pids+=("$ended")
sleep 2
kill -TERM "$ended"
status=0
wait "$ended" || status=$?
((status == 143)) || fail "a stopped server, the player's SIGTERM: status $status"
grep -q "^Unknown scale factor rounding policy: nonsense" "$work/err-ended" ||
  fail "a stopped server, the player's SIGTERM: wrote '$(cat "$work/err-ended")'"
echo "a stopped server, the player's SIGTERM at 2 s: status 143, Qt's warning kept"
sleep 23
process_ended "$waiting" && fail "a stopped server: the game did not wait: $(cat "$work/err")"
[[ ! -s "$work/err" ]] || fail "a stopped server: wrote $(cat "$work/err") while waiting"
begin=$(date +%s%N)
kill -KILL "$bus_pid"
wait "$bus_pid" 2>/dev/null || true
status=0
wait "$waiting" || status=$?
elapsed=$((($(date +%s%N) - begin) / 1000000))
expect_game_line "a stopped server, once it ended" "the Wayland display \"$work/bus\" (WAYLAND_DISPLAY) does not answer as a compositor" 1000
echo "a stopped server: waited 25 s, then ended with the server in $elapsed ms with status 1, '$(cat "$work/err")'"

# An X display that wants a cookie (the server takes every cookie in its file, whatever display
# each names).
xauth -q -f "$work/cookies" add :0 . "$(mcookie)" 2>/dev/null
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$work/cookies" 3>"$work/display-auth" 2>"$work/xvfb-auth.log" &
session_pids+=($!)
within 100 test -s "$work/display-auth" || fail "Xvfb with a cookie did not start"
run_alone DISPLAY=":$(cat "$work/display-auth")" "$game"
expect_game_line "a display that wants a cookie" "cannot open the X display \":$(cat "$work/display-auth")\" (DISPLAY)$" 1000
# The server's refusal, as Xlib tells it, stands above.
grep -q "^Authorization required" "$work/err" || fail "a display that wants a cookie: wrote $(cat "$work/err")"
echo "a display that wants a cookie: status 1, '$(tr '\n' '|' <"$work/err")'"

for fault in "exit|3|" "abort|134|connect_fault: the connection fails" \
  "segv|139|connect_fault: the connection fails" "_exit|5|connect_fault: the connection fails"; do
  IFS='|' read -r how want words <<<"$fault"
  run_alone DISPLAY="$DISPLAY" LD_PRELOAD="$faults" CONNECT_FAULT="$how" "$game" 2>/dev/null
  ((status == want)) || fail "CONNECT_FAULT=$how: status $status: $(cat "$work/err")"
  [[ "$(cat "$work/err")" == "$words" ]] || fail "CONNECT_FAULT=$how: wrote $(cat "$work/err")"
  ((elapsed <= 1000)) || fail "CONNECT_FAULT=$how: took $elapsed ms"
  echo "CONNECT_FAULT=$how: status $status in $elapsed ms, '$(cat "$work/err")'"
done

# Limits too low to start with, hard and soft alike.
for limit in "-n 8" "-v 102400" "-d 16384" "-s 64"; do
  run_alone DISPLAY="$DISPLAY" /bin/bash -c "ulimit $limit && exec $(printf %q "$game")"
  expect_game_line "ulimit $limit" "cannot start: .* (ulimit ${limit% *})" 1000
  echo "ulimit $limit: status 1, '$(cat "$work/err")'"
done

# Plays and ends with its window: with no session bus, and with soft limits on file descriptors and
# stack that it can raise. Nothing may be left running or written for either.
for limit in "-c 0" "-S -n 8" "-S -s 64"; do
  rm -rf "${work:?}/home" && mkdir -m 700 "$work/home"
  "${alone[@]}" DISPLAY="$DISPLAY" /bin/bash -c "ulimit $limit && exec $(printf %q "$game")" \
    >"$work/out" 2>"$work/err" &
  pid=$!
  begin=$(date +%s%N)
  within 100 xdotool search --pid "$pid" >/dev/null 2>&1 ||
    fail "ulimit $limit: no window$(process_ended "$pid" && echo "; the game ended: $(cat "$work/err")")"
  shown=$((($(date +%s%N) - begin) / 1000000))
  ((shown <= 1500)) || fail "ulimit $limit: its window came after $shown ms"
  xdotool windowclose "$(xdotool search --pid "$pid" | head -n 1)"
  status=0
  wait "$pid" || status=$?
  ((status == 0)) || fail "ulimit $limit: status $status: $(cat "$work/err")"
  [[ ! -s "$work/err" ]] || fail "ulimit $limit: wrote $(cat "$work/err")"
  left=$(grep -l -z "^HOME=$work/home\$" /proc/[0-9]*/environ 2>/dev/null || true)
  [[ -z "$left" ]] || fail "ulimit $limit: left running: $(for p in $left; do tr '\0' ' ' <"${p%environ}cmdline"; echo; done)"
  written=$(find "$work/home" "$work/runtime" -mindepth 1)
  [[ -z "$written" ]] || fail "ulimit $limit: wrote $written"
  echo "no session bus, ulimit $limit: window in $shown ms, closed with status 0, nothing left"
done
