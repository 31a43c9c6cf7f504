#!/usr/bin/env bash
# Runs the package's own tests (debian/tests) with autopkgtest in a throwaway system: a fresh
# minimal one of this machine's release, made with mmdebstrap from this machine's package sources
# and apt settings, entered through autopkgtest's chroot back end and removed afterwards. Nothing
# is installed on this machine itself. Needs root, or sudo.
# Usage: autopkgtest.sh DIST_DIR (with the .deb and .dsc)
set -euo pipefail

dist=$1
sudo=()
((EUID == 0)) || sudo=(sudo)
source "$(dirname "$0")/../../scripts/apt.sh"
release=$(host_release)
mapfile -t settings < <(host_apt_settings)
testbed=$(mktemp -d /var/tmp/poisels-testbed.XXXXXX)
mounted=()
# Unmounts before removing, and never removes across a file system: /dev is bound inside.
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do "${sudo[@]}" umount -R "${mounted[i]}" || true; done
  "${sudo[@]}" rm -rf --one-file-system "$testbed"
}
trap cleanup EXIT

start=$(date +%s)
"${sudo[@]}" mmdebstrap --variant=apt --quiet "${settings[@]}" "$release" "$testbed" - \
  < <(host_apt_sources "$release")
"${sudo[@]}" mount -t proc proc "$testbed/proc" && mounted+=("$testbed/proc")
"${sudo[@]}" mount --rbind /dev "$testbed/dev" && mounted+=("$testbed/dev")
"${sudo[@]}" mount --make-rslave "$testbed/dev"
status=0
command=("${sudo[@]}" autopkgtest --apt-upgrade "$dist"/poisels_*.deb "$dist"/poisels_*.dsc
  -- chroot "$testbed")
"${command[@]}" >"$testbed.log" 2>&1 || status=$?
if ((status != 0)); then
  echo "${command[*]}" >&2
  echo "ended with status $status; the last 150 lines of its log, of $(wc -l <"$testbed.log"):" >&2
  tail -n 150 "$testbed.log" >&2
  rm -f "$testbed.log"
  echo "FAIL: autopkgtest ended with status $status" >&2
  exit 1
fi
summary=$(sed -n '/@@@@ summary/,$p' "$testbed.log" | grep -E '^[^ ]+ +(PASS|FAIL|SKIP|FLAKY)' |
  tr -s ' ' | paste -sd ';')
rm -f "$testbed.log"
echo "autopkgtest on a fresh $release, $(($(date +%s) - start)) s: $summary"
