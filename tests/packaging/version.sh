#!/usr/bin/env bash
# Checks that the version and the release date agree wherever the build writes them: the project's
# version in CMake, the metainfo's release and the manual pages, against the newest entry of
# debian/changelog, their one source; and that every form of version Debian gives a package
# (a binNMU, an NMU, a stable update, a pre-release, an epoch) is read as the release it builds.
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

# Each form as the entry atop the real changelog, and what it must read as: the entry below it
# is the project's own release.
own=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$root/debian/changelog")
own_date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$root/debian/changelog" | head -n 1)" +%F)
[[ "$own" =~ ^[0-9]+(\.[0-9]+)*$ && -n "$own_date" ]] ||
  fail "debian/changelog's newest entry is not a plain release: $own"
forms=(
  # version on top          upstream version   numbers   date
  "$own+b1                  $own               $own      $own_date"
  "$own+nmu1                $own               $own      $own_date"
  "$own+deb13u1             $own               $own      $own_date"
  "$own+deb13u1+b2          $own               $own      $own_date"
  "$own.1~rc1               $own.1~rc1         $own.1    2027-01-05"
  "1:$own.1                 $own.1             $own.1    2027-01-05"
  "1:$own.1~rc2+b1          $own.1~rc2         $own.1    2027-01-05"
)
for form in "${forms[@]}"; do
  read -r top upstream numbers date <<<"$form"
  {
    printf 'poisels (%s) unstable; urgency=medium\n\n  * A rebuild.\n\n' "$top"
    printf ' -- A builder <builder@example.org>  Tue, 5 Jan 2027 10:00:00 +0000\n\n'
    cat "$root/debian/changelog"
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
