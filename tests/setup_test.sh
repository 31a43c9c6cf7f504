#!/usr/bin/env bash
# Runs scripts/setup.sh down each of its branches with dpkg-query, apt-get, sudo and cmake stubbed:
# every package there, packages missing as root, as another user with sudo and with no sudo, a
# package that dpkg knows but has not installed, an install that fails, a group that does not
# exist, no group, an unknown option, --build, and two starts at once. The stubs log how they
# were called, which each case compares with what it wants. Then checks the package groups of
# scripts/packages against debian/control: what the package needs to build, test and run is in
# the group that installs it for a build from a clone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/helpers.sh"
open_session_folder

# A copy of the two scripts, so that setup.sh's lock file lies in the copy, where any user can
# write it; and a folder of commands that holds the stubs and the few real commands setup.sh and
# packages use, so that nothing else of this machine is on the PATH.
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$root/scripts/setup.sh" "$root/scripts/packages" "$work/tree/scripts/"
for tool in env bash dirname flock tr grep nproc cat mkdir rmdir sleep; do ln -s "$(command -v "$tool")" "$work/bin/"; done
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE: installed when named in $STUBS/installed; known but removed,
# its configuration files left, when named in $STUBS/removed.
package=${*: -1}
if grep -qx -- "$package" "$STUBS/installed"; then echo -n 'install ok installed'
elif grep -qx -- "$package" "$STUBS/removed"; then echo -n 'deinstall ok config-files'
else
  echo "dpkg-query: no packages found matching $package" >&2
  exit 1
fi
EOF
# apt-get and cmake each log a call that another one's overlaps; where $STUBS/slow exists, a call
# takes a while, so that two runs at once would overlap.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
mkdir "$STUBS/busy" 2>/dev/null || echo "overlapping: apt-get $1" >>"$STUBS/log"
echo "${SUDO_STUB:+sudo }apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$STUBS/log"
[[ ! -e "$STUBS/slow" ]] || sleep 0.3
rmdir "$STUBS/busy" 2>/dev/null
[[ $1 != install || ! -e "$STUBS/install-fails" ]] || exit 100
# What is installed stays installed: apt-get install -y -qq --no-install-recommends PACKAGE...
[[ $1 != install ]] || printf '%s\n' "${@:5}" >>"$STUBS/installed"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/bin/bash
SUDO_STUB=1 exec "$@"
EOF
cat >"$work/bin/cmake" <<'EOF'
#!/bin/bash
mkdir "$STUBS/busy" 2>/dev/null || echo "overlapping: cmake $1" >>"$STUBS/log"
{ printf cmake; printf ' %q' "$@"; echo; } >>"$STUBS/log"
[[ ! -e "$STUBS/slow" ]] || sleep 0.3
rmdir "$STUBS/busy" 2>/dev/null
EOF
chmod 755 "$work/bin/"{dpkg-query,apt-get,sudo,cmake}
chmod 777 "$work"

# Runs setup.sh with the arguments "$@" as root or as a user who is not (with $as), with the
# packages of $installed there and those of $removed known to dpkg but not installed; with $twice,
# starts a second run at the same time. Leaves the status in status (the second run's, where it
# fails), the output in out and the stubs' log in log.
as=root installed='' removed=''
run_setup() {
  local stubs=$work/stubs
  rm -rf "$stubs" "$work/tree/setup.lock"
  mkdir "$stubs"
  tr ' ' '\n' <<<"$installed" >"$stubs/installed"
  tr ' ' '\n' <<<"$removed" >"$stubs/removed"
  [[ -z "${fails:-}" ]] || touch "$stubs/install-fails"
  [[ -z "${twice:-}" ]] || touch "$stubs/slow"
  chmod -R a+rwX "$stubs" "$work/tree"
  local user=()
  if [[ $as == root && $EUID != 0 ]]; then
    user=(unshare --map-root-user)
  elif [[ $as != root && $EUID == 0 ]]; then
    user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  fi
  start() {
    "${user[@]}" env -i PATH="$work/bin" STUBS="$stubs" "$(command -v bash)" \
      "$work/tree/scripts/setup.sh" "$@" 2>&1
  }
  status=0
  local second
  if [[ -n "${twice:-}" ]]; then
    start "$@" >"$stubs/second" &
    second=$!
  fi
  out=$(start "$@") || status=$?
  if [[ -n "${twice:-}" ]]; then
    wait "$second" || status=$?
    out+=$'\n'$(cat "$stubs/second")
  fi
  log=$(cat "$stubs/log" 2>/dev/null || true)
}
# Fails the case $1 unless the status is $2, the log is $3 and the output holds $4.
expect() {
  [[ $status == "$2" ]] || fail "$1: status $status, not $2: $out"
  [[ "$log" == "$3" ]] || fail "$1: called
$log
not
$3"
  [[ "$out" == *"$4"* ]] || fail "$1: wrote '$out', not '$4'"
  echo "setup.sh, $1: status $status${log:+, }$(paste -sd';' <<<"$log" | sed 's/;/; /g')"
}

build=$("$root/scripts/packages" build)
run=$("$root/scripts/packages" run)
read -r first_build _ <<<"$build"
every_build_but_first=${build#"$first_build" }
install="apt-get install -y -qq --no-install-recommends"
nice="(DEBIAN_FRONTEND=noninteractive)"
plain="(DEBIAN_FRONTEND=)"

installed="$build $run"
run_setup --packages build,run
expect "every package there" 0 "" ""

installed=$every_build_but_first
run_setup --packages build,run
expect "packages missing, as root" 0 "apt-get update -qq $plain
$install $first_build $run $nice" "Installing: $first_build $run"

as=user
run_setup --packages build,run
expect "packages missing, as a user with sudo" 0 "sudo apt-get update -qq $plain
sudo $install $first_build $run $nice" "Installing: $first_build $run"

rm "$work/bin/sudo"
run_setup --packages build
expect "packages missing, as a user with no sudo" 1 "" \
  "installing $first_build needs root or sudo, which is not installed"
as=root

installed=$every_build_but_first removed=$first_build
run_setup --packages build
expect "a package that dpkg knows but has not installed" 0 "apt-get update -qq $plain
$install $first_build $nice" "Installing: $first_build"
removed=

fails=yes
run_setup --packages build --build "$work/build" -DX=1
expect "an install that fails" 100 "apt-get update -qq $plain
$install $first_build $nice" "Installing: $first_build"
fails=

run_setup --packages build,nosuch
expect "a group that does not exist" 2 "" "unknown group: nosuch"
run_setup --build "$work/build"
expect "no group" 2 "" "no --packages"
run_setup --packages
expect "no group after --packages" 2 "" "usage:"
installed=$build
for option in "--frobnicate" "--frobnicate value" "--package build" "build" "--verbose --build $work/build"; do
  read -r -a words <<<"$option"
  run_setup --packages build "${words[@]}"
  expect "an unknown option, $option" 2 "" "usage:"
done

installed=$build
run_setup --packages build --build "$work/build" -DPOISELS_UNIT_TESTS_ONLY=ON -DX="a b"
expect "--build" 0 "cmake -S $work/tree -B $work/build -DCMAKE_BUILD_TYPE=Release -DPOISELS_UNIT_TESTS_ONLY=ON -DX=a\\ b
cmake --build $work/build --parallel $(nproc)" ""

# Two starts at once in a fresh clone, each taking a while: one waits for the other, and finds
# what it installed there.
installed=$every_build_but_first twice=yes
run_setup --packages build --build "$work/build"
configure="cmake -S $work/tree -B $work/build -DCMAKE_BUILD_TYPE=Release
cmake --build $work/build --parallel $(nproc)"
expect "two starts at once" 0 "apt-get update -qq $plain
$install $first_build $nice
$configure
$configure" "Installing: $first_build"
twice=

# The groups against the package's own relations. A relation's packages, one a line: its
# alternatives, versions and architectures dropped, and with its build profile, where $2 says so
# (with: only those with a profile; without: only those without).
relation() {
  sed -n "/^$1:/,/^[^ ]/p" "$root/debian/control" | sed "1s/^$1://; 1!{/^[^ ]/d}" | tr '\n' ' ' |
    tr ',' '\n' | sed 's/|.*//' | case $2 in
    with) grep '<' ;;
    without) grep -v '<' ;;
    *) cat ;;
  esac | sed 's/[[(<].*//; s/ //g; /^\$/d; /^$/d'
}
in_group() { grep -qw -- "$1" <<<"$("$root/scripts/packages" "${@:2}")"; }
checked=0
for package in $(relation Build-Depends without); do
  [[ $package == debhelper-compat ]] && package=debhelper
  in_group "$package" build package || fail "Build-Depends $package is in neither the build nor the package group"
  checked=$((checked + 1))
done
for package in $(relation Build-Depends with); do
  in_group "$package" test run || fail "Build-Depends $package (for the tests) is in neither the test nor the run group"
  checked=$((checked + 1))
done
for field in Depends Suggests; do
  for package in $(relation "$field" any); do
    in_group "$package" run || fail "$field $package is not in the run group"
    checked=$((checked + 1))
  done
done
((checked >= 8)) || fail "only $checked relations read from debian/control"
# And the other way: what the package build installs for compiling is what debian/control asks.
for package in $build; do
  case $package in g++ | make) continue ;; esac  # build-essential's, which Debian builds assume
  relation Build-Depends without | grep -qx -- "$package" || fail "the build group's $package is not in Build-Depends"
done
echo "package groups agree with debian/control's $checked relations"
