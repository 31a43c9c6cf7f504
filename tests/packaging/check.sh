#!/usr/bin/env bash
# Installs into a staging folder and validates the desktop files, builds the Debian package,
# checks its contents and dependencies, and plays both installed games from it.
# Usage: check.sh BUILD_DIR
set -euo pipefail

build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
games=(Poisel Tandril)
files() {
  local id
  for game in "${games[@]}"; do
    id=org.poisels.$game
    echo "usr/bin/$game"
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo "usr/share/metainfo/$id.metainfo.xml"
  done
}

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
for file in $(files); do
  [[ -f "$work/stage/$file" ]] || fail "not installed: $file"
done
desktop-file-validate "$work"/stage/usr/share/applications/*.desktop
for metainfo in "$work"/stage/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$metainfo" >/dev/null || appstreamcli validate --no-net "$metainfo"
done
echo "install tree valid: $(files | wc -l) files"

(cd "$build" && cpack -B "$work/package" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||')
for file in $(files); do
  grep -qx "$file" <<<"$contents" || fail "not in the package: $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6svg6 libstdc++6 fonts-liberation2; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
echo "package $(basename "$deb"): Depends: $depends"

dpkg-deb -x "$deb" "$work/root"
"$here/../e2e/game.sh" "$work/root/usr/bin/Poisel" 800 260 >/dev/null
"$here/../e2e/game.sh" "$work/root/usr/bin/Tandril" 800 459 >/dev/null
echo "both games from the package play"
