# shellcheck shell=bash
# Installs the Debian or Ubuntu packages of the groups in PACKAGE_GROUPS that are missing, then,
# when BUILD_DIR is set, configures and builds the project there with CMAKE_OPTIONS. Sourced by
# play, check and package. Runs one at a time: a second run waits for the first, so that two
# starts in a fresh clone share neither apt nor a half-made build folder.

exec 9>"$ROOT/setup.lock"
flock 9

read -r -a packages <<<"$("$ROOT/scripts/packages" "${PACKAGE_GROUPS[@]}" | tr '\n' ' ')"
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [[ -n "${BUILD_DIR:-}" ]]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "${CMAKE_OPTIONS[@]}" >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$(nproc)"
fi
exec 9>&-
