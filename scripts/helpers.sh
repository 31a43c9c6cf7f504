# shellcheck shell=bash
# Small helpers shared by the end-to-end tests and the tools in scripts/: the test screen's size,
# a temporary folder for a session, failing, whether a process has ended, where the X pointer is
# and which X display is free, polling, and reading the cart from a screenshot and comparing
# screenshots (with ImageMagick). The package sources for a fresh system are in apt.sh.

# The size of a test session's screen, X11's or Wayland's, unless set before sourcing, and its
# sides.
session_screen=${session_screen:-1024x768}
# shellcheck disable=SC2034  # the caller's
screen_width=${session_screen%x*} screen_height=${session_screen#*x}

# Makes the temporary folder $work; on exit, stops every process in session_pids and removes it.
open_session_folder() {
  work=$(mktemp -d)
  session_pids=()
  trap close_session_folder EXIT
}
close_session_folder() {
  local pid
  for pid in "${session_pids[@]}"; do stop_child "$pid"; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
# Stops process $1 if it is still a child of this shell: one that has ended and been waited for
# may have left its number to another program by now, which a busy machine soon gives it to. A
# stopped process is continued too, or it would hold the signal, and the wait for it, for good.
stop_child() {
  if [[ "$(ps -o ppid= -p "$1" 2>/dev/null)" -eq $$ ]]; then
    kill "$1" 2>/dev/null || true
    kill -CONT "$1" 2>/dev/null || true
  fi
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Whether the file $1, a game's standard error, ends with the game's line: one line of its own that
# begins with the game's name ($2, a path or a name) and then holds $3 (a grep pattern), whatever
# Qt and the libraries below it said above it.
ends_with_game_line() {
  local name
  name=$(basename "$2")
  (($(grep -c "^$name: " "$1") == 1)) && tail -n 1 "$1" | grep -q -- "^$name: .*$3"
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
# both absent and whose abstract socket has no listener (a server whose /tmp is another, as the
# host's is seen from a chroot, still answers there).
free_x_display() {
  local n=100
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] ||
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix; do
    n=$((n + 1))
  done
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
# screenshot $1; 0x0+... when no red is there (-quiet: ImageMagick 6 warns of that case).
cart_box_in() {
  convert -quiet "$1" -crop "$2" +repage -fill black -fuzz 5% +opaque '#ff0000' -format %@ info:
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

# The number of pixels in which two pictures differ, rounded to a whole number. ImageMagick 6.9
# and 7.1.1 print the count alone ("0", "580.49"), 7.1.2 adds its share in brackets
# ("0 (0)", "580.49 (0.000697705)"); anything else is an error, and so is compare's status 2.
pixels_differing() {
  local out status=0 count='^([0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)( [(][^()]*[)])?$'
  out=$(compare -metric AE "$1" "$2" null: 2>&1) || status=$?
  if ((status > 1)) || ! [[ "$out" =~ $count ]]; then
    echo "compare $1 $2: $out" >&2
    return 2
  fi
  printf '%.0f\n' "${BASH_REMATCH[1]}"
}

# Whether two screenshots are the same, pixel for pixel; fails the test where they cannot be
# compared.
same_picture() {
  local count
  count=$(pixels_differing "$1" "$2") || fail "cannot compare $1 with $2"
  ((count == 0))
}
