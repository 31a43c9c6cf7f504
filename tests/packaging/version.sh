#!/usr/bin/env bash
# Checks that the version and the release date agree wherever the build writes them: the project's
# version in CMake, the metainfo's release and the manual pages, against the newest entry of
# debian/changelog, their one source. Usage: version.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/helpers.sh"

version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$root/debian/changelog")
date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$root/debian/changelog" | head -n 1)" +%F)
[[ -n "$version" && -n "$date" ]] || fail "no version or date in debian/changelog"

cmake_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ "$cmake_version" == "$version" ]] || fail "CMake says $cmake_version, the changelog $version"
for game in Poisel Tandril; do
  release=$(grep -o '<release [^>]*>' "$build/packaging/org.poisels.$game.metainfo.xml")
  [[ "$release" == "<release version=\"$version\" date=\"$date\"/>" ]] ||
    fail "$game's metainfo: $release"
  th=$(grep '^\.TH' "$build/packaging/$game.6")
  [[ "$th" == ".TH $game 6 \"$date\" \"Poisels $version\" \"Games\"" ]] || fail "$game.6: $th"
done
echo "version $version of $date in CMake, both metainfo files and both manual pages"
