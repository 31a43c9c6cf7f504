#!/usr/bin/env bash
# Installs into a staging folder and validates the desktop files and metainfo; builds the Debian
# packages three times, from copies at different paths and times and once with nocheck, and checks
# that the bytes agree; runs lintian on the source and binary packages (unstable's is the judge),
# and hardening-check; checks the package's contents and dependencies; plays both games installed
# from it; runs the package's own tests with autopkgtest in a throwaway system; and builds it twice
# more under reprotest.
# Usage: check.sh BUILD_DIR
set -euo pipefail

build=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/helpers.sh"
open_session_folder
games=(Poisel Tandril)
# The files of the install tree, under the prefix; $1 is where the programs go.
files() {
  local id
  for game in "${games[@]}"; do
    id=org.poisels.$game
    echo "$1/$game"
    echo "share/applications/$id.desktop"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/man/man6/$game.6$2"
  done
}

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
for file in $(files bin ""); do
  [[ -f "$work/stage/usr/$file" ]] || fail "not installed: $file"
done
desktop-file-validate "$work"/stage/usr/share/applications/*.desktop
"$here/metainfo.sh" "$work"/stage/usr/share/metainfo/*.xml
for page in "$work"/stage/usr/share/man/man6/*.6; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "$(basename "$page"): $warnings"
done
echo "install tree valid: $(files bin "" | wc -l) files"

# Two builds of the same tree, a second apart, each in a fresh copy at a path of its own, and a
# third without the build-time tests.
"$root/scripts/package" "$work/a" >/dev/null
sleep 1
"$root/scripts/package" "$work/b" >/dev/null
DEB_BUILD_OPTIONS=nocheck "$root/scripts/package" "$work/c" >/dev/null
for deb in "$work"/a/*.deb; do
  cmp "$deb" "$work/b/$(basename "$deb")" || fail "$(basename "$deb") differs between two builds"
  cmp "$deb" "$work/c/$(basename "$deb")" || fail "$(basename "$deb") differs built with nocheck"
done
deb=$(ls "$work"/a/poisels_*.deb)
echo "three builds (one with nocheck) gave the same bytes: $(cd "$work/a" && sha256sum ./*.deb | sed 's|  \./| |' | tr '\n' ' ')"

# lintian: unstable's judges the package, as it judges an upload, which lands there. There (and on
# testing, which takes its packages from unstable: the two have no release number) it must find no
# tag at all, informational and pedantic ones included, with no tag suppressed here: what the
# package overrides, it overrides with its reason. A numbered release's lintian is older and knows
# other tags (a newer Standards-Version, an override of a tag it has not heard of): what it finds
# is shown for the record, and a backport's maintainer adapts debian/ to it.
dpkg-deb -x "$deb" "$work/root"
numbered=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [[ -z "$numbered" ]]; then
  # The .changes names the source package and both binary ones.
  lintian --fail-on error,warning,info,pedantic --display-info --pedantic "$work"/a/*.changes ||
    fail "lintian"
  echo "lintian: no tag on the source and binary packages"
else
  lintian --fail-on none --display-info --pedantic "$work"/a/*.changes
  echo "lintian of Debian $numbered: shown above for the record; unstable's is the judge"
fi

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./usr/||')
for file in $(files games .gz) share/doc/poisels/copyright share/doc/poisels/changelog.gz; do
  grep -qx "$file" <<<"$contents" || fail "not in the package: $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6svg6 libstdc++6 fonts-liberation2; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# The X11 platform plugin comes with libqt6gui6, the Wayland one with qt6-wayland (suggested).
grep -q qt6-qpa-plugins <<<"$depends" && fail "Depends has qt6-qpa-plugins, which nothing loads"
echo "package $(basename "$deb"): Depends: $depends"

# Control-flow protection (CET, x86) is marked on a program only when every object linked into it
# is; the C run-time start files of Debian 12 and 13 are not, so there no program can be (the
# games' own code is still compiled with it). Where a bare program compiled with it is marked, it
# is required. Branch protection is AArch64's, and newer hardening-check asks for it everywhere:
# it is required on arm64 alone.
echo 'int main() { return 0; }' >"$work/cet.c"
skip=()
why=()
case $(dpkg --print-architecture) in
  amd64 | i386)
    if ! { gcc -fcf-protection "$work/cet.c" -o "$work/cet" && readelf -n "$work/cet" | grep -q IBT; }; then
      skip+=(--nocfprotection)
      why+=("control-flow protection, which the C start files lack")
    fi ;;
  *) skip+=(--nocfprotection) ;;
esac
options=$(hardening-check --help 2>&1 || true)
if grep -q nobranchprotection <<<"$options" && [[ $(dpkg --print-architecture) != arm64 ]]; then
  skip+=(--nobranchprotection)
  why+=("branch protection, an AArch64 feature")
fi
programs=$(find "$work/root" -type f -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print)
[[ -n "$programs" ]] || fail "no programs in the package"
# shellcheck disable=SC2086
hardening-check "${skip[@]}" $programs || fail "hardening-check"
if ((${#why[@]})); then
  echo "hardening-check passed, not asked for: $(printf '%s; ' "${why[@]}")"
else
  echo "hardening-check passed"
fi

"$root/tests/e2e/game.sh" "$work/root/usr/games/Poisel" 800 260 >/dev/null
"$root/tests/e2e/game.sh" "$work/root/usr/games/Tandril" 800 459 >/dev/null
echo "both games from the package play"

# The package's own tests, on the package installed in a throwaway system.
"$here/autopkgtest.sh" "$work/a"
# Two builds under reprotest's variations.
"$here/reprotest.sh" "$work/a"
