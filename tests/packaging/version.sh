#!/usr/bin/env bash
# Checks that the version and the release date agree wherever the build writes them: the project's
# version in CMake, the metainfo's release and the manual pages, against the newest entry of
# debian/changelog, their one source; and that every form of version Debian gives a package
# (a binNMU, an NMU, a stable update, a backport, a "+really" one, a pre-release, an epoch) is read
# as the release it builds.
# Usage: version.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/helpers.sh"
open_session_folder

# Prints the upstream version, its numbers and the release date read from changelog $1.
read_changelog() {
  cmake -DCHANGELOG="$1" -P "$root/packaging/Changelog.cmake"
}

# Each form as the newest entry of a changelog whose entry below it is a plain release, and what
# it must read as.
release_entry() {
  printf 'poisels (%s) unstable; urgency=medium\n\n  * %s\n\n' "$1" "$2"
  printf ' -- A builder <builder@example.org>  %s\n\n' "$3"
}
release_entry 2.3.4 "A release." "Mon, 7 Dec 2026 12:00:00 +0000" >"$work/release"
forms=(
  # version on top   upstream version   numbers   date
  "2.3.4+b1          2.3.4              2.3.4     2026-12-07"
  "2.3.4+nmu1        2.3.4              2.3.4     2026-12-07"
  "2.3.4+deb13u1     2.3.4              2.3.4     2026-12-07"
  "2.3.4+deb13u1+b2  2.3.4              2.3.4     2026-12-07"
  "2.3.4~deb12u1     2.3.4              2.3.4     2026-12-07"
  "2.3.4~bpo12+1     2.3.4              2.3.4     2026-12-07"
  "2.3.4~bpo12+1+b1  2.3.4              2.3.4     2026-12-07"
  "2.3.4~bpo8+2      2.3.4              2.3.4     2026-12-07"
  "2.3.5+really2.3.4 2.3.4              2.3.4     2026-12-07"
  "2.3.5~rc1         2.3.5~rc1          2.3.5     2027-01-05"
  "1:2.3.5           2.3.5              2.3.5     2027-01-05"
  "1:2.3.5~rc2+b1    2.3.5~rc2          2.3.5     2027-01-05"
  "2.3.5~rc1~bpo12+1 2.3.5~rc1          2.3.5     2027-01-05"
  "1:2.3.6+really2.3.5~rc1+b1 2.3.5~rc1 2.3.5     2027-01-05"
)
for form in "${forms[@]}"; do
  read -r top upstream numbers date <<<"$form"
  {
    release_entry "$top" "A rebuild." "Tue, 5 Jan 2027 10:00:00 +0000"
    cat "$work/release"
  } >"$work/changelog"
  read_changelog "$work/changelog" >"$work/read" 2>&1 || fail "$top: $(cat "$work/read")"
  [[ "$(paste -sd ' ' "$work/read")" == "$upstream $numbers $date" ]] ||
    fail "$top read as $(paste -sd ' ' "$work/read"), not $upstream $numbers $date"
done
echo "${#forms[@]} forms of version read as the release they build"

{ read -r version; read -r numbers; read -r date; } < <(read_changelog "$root/debian/changelog")
cmake_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ "$cmake_version" == "$numbers" ]] || fail "CMake says $cmake_version, the changelog $version"
for game in Poisel Tandril; do
  release=$(grep -o '<release [^>]*>' "$build/packaging/org.poisels.$game.metainfo.xml")
  [[ "$release" == "<release version=\"$version\" date=\"$date\"/>" ]] ||
    fail "$game's metainfo: $release"
  th=$(grep '^\.TH' "$build/packaging/$game.6")
  [[ "$th" == ".TH $game 6 \"$date\" \"Poisels $version\" \"Games\"" ]] || fail "$game.6: $th"
done
echo "version $version of $date in CMake, both metainfo files and both manual pages"
