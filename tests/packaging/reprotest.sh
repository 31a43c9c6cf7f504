#!/usr/bin/env bash
# Builds the source package twice with reprotest and checks that the binary packages are the same
# bytes. Between the builds reprotest varies every one of its variations that works as root here
# (the list is below). Left out: user_group, which needs further users and groups to build as,
# made for the purpose, and sudo; and domain_host where no user namespace can be made (inside a
# chroot, as in scripts/fresh-check), since it needs one.
# Usage: reprotest.sh DIST_DIR (with the .dsc)
set -euo pipefail

dist=$1
log_lines=150  # of a failing run's log: a package build's test or compiler output fits in them
source "$(dirname "$0")/../../scripts/helpers.sh"
open_session_folder
dpkg-source --no-check -x "$dist"/poisels_*.dsc "$work/poisels" >/dev/null
cd "$work/poisels"
# reprotest's variations (reprotest --help); the ones left out here, and why.
variations=(environment build_path kernel aslr num_cpus time user_group fileordering domain_host
  home locales exec_path timezone umask)
left_out=(user_group)
why="user_group, which needs further users and groups, and sudo"
if ! unshare -r --uts true 2>/dev/null; then
  left_out+=(domain_host)
  why+="; domain_host, which needs a user namespace, and none can be made here"
fi
varied=()
for variation in "${variations[@]}"; do
  [[ " ${left_out[*]} " == *" $variation "* ]] || varied+=("$variation")
done
start=$(date +%s)
status=0
# The number of CPUs varies between half of them and all.
command=(reprotest --no-diffoscope --variations="$(IFS=,; echo "${varied[*]}")"
  --min-cpus "$(($(nproc) > 1 ? $(nproc) / 2 : 1))" .)
"${command[@]}" >"$work/log" 2>&1 || status=$?
if ((status != 0)) || ! grep -q '^Reproduction successful' "$work/log"; then
  # The log's end as it is: the build that failed names its cause above its last line, in words
  # no filter knows beforehand.
  echo "reprotest in $work/poisels: ${command[*]}" >&2
  echo "ended with status $status; the last $log_lines lines of its log, of $(wc -l <"$work/log"):" >&2
  tail -n "$log_lines" "$work/log" >&2
  ((status != 0)) || status="0 but reproduced nothing"
  echo "FAIL: reprotest ended with status $status" >&2
  exit 1
fi
echo "reprotest: the same bytes from two builds ($(($(date +%s) - start)) s), varying: ${varied[*]};" \
  "left out: $why"
