#!/usr/bin/env bash
# Builds the source package twice with reprotest and checks that the binary packages are the same
# bytes. Between the builds reprotest varies every variation that works as root here: the
# environment, the build path, the kernel it reports, address-space randomisation, the number of
# CPUs, the time (faketime), the file order (disorderfs), the domain and host name, HOME, the
# locale, PATH, the time zone and the umask. Left out: user_group, which needs further users and
# groups to build as, made for the purpose, and sudo. Usage: reprotest.sh DIST_DIR (with the .dsc)
set -euo pipefail

dist=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-source --no-check -x "$dist"/poisels_*.dsc "$work/poisels" >/dev/null
cd "$work/poisels"
start=$(date +%s)
status=0
# The number of CPUs varies between half of them and all.
reprotest --no-diffoscope --vary=-user_group --min-cpus "$(($(nproc) > 1 ? $(nproc) / 2 : 1))" . \
  >"$work/log" 2>&1 || status=$?
if ((status != 0)) || ! grep -q '^Reproduction successful' "$work/log"; then
  tail -n 40 "$work/log" >&2
  echo "FAIL: reprotest ended with status $status" >&2
  exit 1
fi
echo "reprotest: the same bytes from two builds ($(($(date +%s) - start)) s), varying environment," \
  "build_path, kernel, aslr, num_cpus, time, fileordering, domain_host, home, locales, exec_path," \
  "timezone and umask; not user_group (it needs further users and groups, and sudo)"
