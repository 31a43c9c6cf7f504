# shellcheck shell=bash
# Small helpers shared by the end-to-end tests and the tools in scripts/: a temporary folder for a
# session, failing, whether a process has ended and where the X pointer is, polling, and reading
# the cart from a screenshot (with ImageMagick).

# Makes the temporary folder $work; on exit, stops every process in session_pids and removes it.
open_session_folder() {
  work=$(mktemp -d)
  session_pids=()
  trap close_session_folder EXIT
}
close_session_folder() {
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Whether process $1 has ended: gone, or a zombie that its parent has yet to wait for.
process_ended() {
  ! kill -0 "$1" 2>/dev/null || ps -o stat= -p "$1" | grep -q Z
}

# Whether the X pointer is at ($1, $2) on the screen.
pointer_at() {
  [[ "$(xdotool getmouselocation --shell | head -n 2 | tr '\n' ' ')" == "X=$1 Y=$2 " ]]
}

# The number of an X display with no server: the first from 100 whose socket and lock file are
# both absent.
free_x_display() {
  local n=100
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  echo "$n"
}

# Polls a command for up to $1 tenths of a second.
within() {
  local tries=$1 try
  shift
  for ((try = 0; try < tries; try++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# The red cart's bounding box as WxH+X+Y, in the rectangle $2 (WxH+X+Y, the client area) of the
# screenshot $1; 0x0+... when no red is there.
cart_box_in() {
  convert "$1" -crop "$2" +repage -fill black -fuzz 5% +opaque '#ff0000' -format %@ info:
}

# The x of the cart's centre in that rectangle.
cart_x_in() {
  local box w x
  box=$(cart_box_in "$1" "$2")
  w=${box%%x*}
  x=${box#*+}
  x=${x%%+*}
  echo $((x + w / 2))
}

# Whether two screenshots are the same, pixel for pixel.
same_picture() {
  [[ "$(compare -metric AE "$1" "$2" null: 2>&1)" == 0 ]]
}
