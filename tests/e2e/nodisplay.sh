#!/usr/bin/env bash
# Starts a game where no display can be used: none set, an X display with no server, a Wayland
# socket that is not there. Each time it must print one plain line naming the setting it looked
# at and exit with status 1, without aborting and without Qt's advice to reinstall.
# Usage: nodisplay.sh PROGRAM
set -euo pipefail

game=$1
source "$(dirname "$0")/../../scripts/helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
# A display number with no server: the first whose socket and lock file are both absent.
free=100
while [[ -e /tmp/.X11-unix/X$free || -e /tmp/.X$free-lock ]]; do free=$((free + 1)); done

cases=(
  "nothing set|neither DISPLAY nor WAYLAND_DISPLAY|"
  "a dead X display|DISPLAY|DISPLAY=:$free"
  "a missing Wayland socket|WAYLAND_DISPLAY|WAYLAND_DISPLAY=no-such-socket"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name setting assignment <<<"$case"
  status=0
  # shellcheck disable=SC2086  # the assignment is one word or none
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" $assignment "$game" \
    >"$work/out" 2>"$work/err" || status=$?
  ((status == 1)) || fail "$name: status $status: $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote on its output: $(cat "$work/out")"
  (($(wc -l <"$work/err") == 1)) || fail "$name: not one line: $(cat "$work/err")"
  grep -q "needs a graphical session" "$work/err" || fail "$name: $(cat "$work/err")"
  grep -q "$setting" "$work/err" || fail "$name: does not name $setting: $(cat "$work/err")"
  ! grep -qi reinstall "$work/err" || fail "$name: $(cat "$work/err")"
  echo "$name: status 1, '$(cat "$work/err")'"
done
