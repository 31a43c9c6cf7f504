# shellcheck shell=bash
# Small helpers shared by the end-to-end tests and the tools in scripts/: a temporary folder for a
# session, failing, whether a process has ended and where the X pointer is, polling, and reading
# the cart from a screenshot (with ImageMagick).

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

# The suite of the host's own release, as its package sources name it: its code name (bookworm,
# trixie), or sid (or unstable) on unstable, whose os-release names the next release instead.
host_release() {
  local own suites
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders
  suites=$(apt-get indextargets --format '$(RELEASE)' 'Created-By: Packages' | sort -u)
  if [[ -n "$own" ]] && grep -qx -- "$own" <<<"$suites"; then
    echo "$own"
  else
    grep -v -m 1 -- - <<<"$suites"
  fi
}

# The host's package sources for Debian release $1 (a code name: bookworm, trixie, sid), as
# one-line apt entries: each archive the host uses for its own release, with that release's name
# put in, its -updates and -security suites too except for unstable, which has neither. So a new
# system reaches the packages through the same mirror or proxy as the host.
host_apt_sources() {
  local release=$1 own uri suite component
  own=$(host_release)
  # shellcheck disable=SC2016  # apt's own $(FIELD) placeholders
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    sort -u | while read -r uri suite component; do
      case $suite in
        "$own") echo "$uri $release $component" ;;
        "$own"-*) [[ $release == sid || $release == unstable ]] ||
          echo "$uri $release-${suite#"$own"-} $component" ;;
      esac
    done | awk '{ entry = $1 " " $2; if (!(entry in parts)) order[n++] = entry; parts[entry] = parts[entry] " " $3 }
      END { for (i = 0; i < n; i++) print "deb " order[i] parts[order[i]] }'
}

# mmdebstrap's options that give a new system the host's own apt settings (a proxy, whether a
# snapshot's Release file may be past its date, ...): each apt.conf file that no package installed
# and that runs no command. A package's files belong to the new system's own packages, and a hook
# would run on this machine, where mmdebstrap runs apt.
host_apt_settings() {
  local file
  for file in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
    [[ -f "$file" ]] && ! dpkg-query -S "$file" >/dev/null 2>&1 && ! grep -q 'Invoke' "$file" &&
      echo "--aptopt=$file"
  done
  return 0
}
