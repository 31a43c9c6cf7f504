#!/usr/bin/env bash
# Runs a game under strace for a few seconds of play and checks that it writes no file, makes no
# folder and connects no socket but the X display's and the session's bus. Then once more without
# XDG_RUNTIME_DIR, where the one thing it may make is the runtime folder that Qt falls back to,
# runtime-USER in the temporary folder, and with a relative one, which is ignored.
# Usage: quiet.sh PROGRAM
set -euo pipefail

game=$1
source "$(dirname "$0")/../../scripts/xsession.sh"
start_xsession

# Plays the game under strace, run through env with the arguments "$@"; sets writes and sockets
# to what it opened for writing (or made) and what it connected to, one a line.
traced_play() {
  start_game env "$@" strace -f -qq -o "$work/trace" \
    -e trace=open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,connect \
    "$game"
  for x in 300 700 500; do
    xdotool mousemove "$x" 400
    sleep 0.5
  done
  xdotool mousemove 512 400 click 1
  sleep 0.5
  close_window "$win" "$game_pid" || fail "the window did not close"
  wait "$game_pid" || fail "the game exited with $?"
  # No write at all is the best case: grep then finds nothing, which is no error here. A call
  # that failed (a folder that is there already) wrote nothing.
  writes=$({ grep -E 'O_WRONLY|O_RDWR|O_CREAT|creat\(|mkdir|rename|unlink' "$work/trace" |
    grep -v '= -1 ' || true; } |
    sed -E 's/^[0-9]+ +[a-z0-9]+\((AT_FDCWD, )?"([^"]*)".*/\2/' | sort -u)
  sockets=$({ grep -E 'connect\(' "$work/trace" || true; } |
    sed -E 's/.*sun_path="?(@?"?[^"}]*)"?.*/\1/; s/"//g' | sort -u)
  [[ -n "$sockets" ]] || fail "no connection seen at all: is strace working?"
  local bad_sockets
  bad_sockets=$(grep -vE "$allowed_socket" <<<"$sockets" || true)
  [[ -z "$bad_sockets" ]] || fail "connected to: $bad_sockets"
}
# Fails on any write that does not match $1.
only_writes() {
  local bad_writes
  bad_writes=$(grep -vE "$1" <<<"$writes" || true)
  [[ -z "$bad_writes" ]] || fail "opened for writing: $bad_writes"
}
# The X display, the session's bus, and the C library's look-up of the name service cache daemon.
allowed_socket="^(@?/tmp/\.X11-unix/X${DISPLAY#:}|$XDG_RUNTIME_DIR/bus|/var/run/nscd/socket|/run/nscd/socket)$"

traced_play
# Nothing, as the README says; /dev/null is no file.
only_writes "^/dev/null$"
echo "$(basename "$game"): no files written; sockets: $(tr '\n' ' ' <<<"$sockets")"

# Without a runtime folder: the session's bus is named by its address all the same.
mkdir "$work/tmp"
fallback=$work/tmp/runtime-$(id -un)
traced_play -u XDG_RUNTIME_DIR TMPDIR="$work/tmp"
only_writes "^($fallback|/dev/null)$"
# Qt 6.4 makes it to look for a sandbox's flatpak-info there; Qt 6.8 looks elsewhere and makes
# nothing, as the manual page says.
qt=$(pkg-config --modversion Qt6Core 2>/dev/null || echo unknown)
if [[ -n "$(grep -x "$fallback" <<<"$writes" || true)" ]]; then
  [[ $qt == unknown || "$(printf '%s\n' "$qt" 6.8 | sort -V | head -n 1)" != 6.8 ]] ||
    fail "Qt $qt made $fallback"
  echo "without XDG_RUNTIME_DIR (Qt $qt): Qt made $fallback and nothing else was written"
else
  echo "without XDG_RUNTIME_DIR (Qt $qt): nothing written"
fi

# A relative XDG_RUNTIME_DIR is ignored, as the XDG Base Directory specification says: Qt would
# make it in the current folder.
game=$(realpath "$game")
cd "$work"
traced_play XDG_RUNTIME_DIR=relative TMPDIR="$work/tmp"
only_writes "^($fallback|/dev/null)$"
[[ ! -e "$work/relative" ]] || fail "made $work/relative"
echo "with a relative XDG_RUNTIME_DIR: nothing made in the current folder"
