#!/usr/bin/env bash
# Starts a game where no display can be used: none set, an X display with no server, a Wayland
# socket that is not there, both, a platform Qt does not have, platforms whose device is not there
# (a DRM device for eglfs, a framebuffer for linuxfb, where the machine has none). Each time it
# must end with one plain line of its own, after what Qt said, naming the setting it looked at (or
# giving Qt's own words, where the display is not what failed) and exit with status 1, without
# aborting and without Qt's advice to reinstall.
# Usage: nodisplay.sh PROGRAM
set -euo pipefail

game=$1
source "$(dirname "$0")/../../scripts/helpers.sh"
open_session_folder
mkdir -m 700 "$work/runtime"
free=$(free_x_display)

cases=(
  "nothing set|neither DISPLAY nor WAYLAND_DISPLAY|"
  "a dead X display|DISPLAY|DISPLAY=:$free"
  "a missing Wayland socket|WAYLAND_DISPLAY|WAYLAND_DISPLAY=no-such-socket"
  "both missing|DISPLAY.*, and .*WAYLAND_DISPLAY|DISPLAY=:$free WAYLAND_DISPLAY=no-such-socket"
  "a platform Qt does not have|platform \"no-such\" cannot start: Could not find|QT_QPA_PLATFORM=no-such"
  "only Wayland, with WAYLAND_DISPLAY not set|\"wayland-0\" (WAYLAND_DISPLAY is not set)|QT_QPA_PLATFORM=wayland"
)
compgen -G "/dev/dri/card*" >/dev/null ||
  cases+=("eglfs with no DRM device|platform \"eglfs\" cannot start: Could not find DRM device|QT_QPA_PLATFORM=eglfs")
[[ -e /dev/fb0 ]] ||
  cases+=("linuxfb with no framebuffer|platform \"linuxfb\" cannot start: Unable to figure out framebuffer device|QT_QPA_PLATFORM=linuxfb")
for case in "${cases[@]}"; do
  IFS='|' read -r name setting assignment <<<"$case"
  status=0
  # shellcheck disable=SC2086  # the assignments are words without spaces, or none
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/runtime" $assignment "$game" \
    >"$work/out" 2>"$work/err" || status=$?
  ((status == 1)) || fail "$name: status $status: $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote on its output: $(cat "$work/out")"
  ends_with_game_line "$work/err" "$game" "needs a graphical session" ||
    fail "$name: not the game's line last: $(cat "$work/err")"
  tail -n 1 "$work/err" | grep -q "$setting" || fail "$name: does not name $setting: $(cat "$work/err")"
  ! grep -qi reinstall "$work/err" || fail "$name: $(cat "$work/err")"
  echo "$name: status 1, '$(tail -n 1 "$work/err")'"
done
