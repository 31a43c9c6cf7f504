#!/usr/bin/env bash
# Installs the Debian packages of the given groups (see scripts/packages) that are
# missing, then, with --build, configures and builds the project in DIR with the CMake options
# that follow. Used by play, check and package. Runs one at a time: a second run waits for the
# first, so that two starts in a fresh clone share neither apt nor a half-made build folder.
# Usage: scripts/setup.sh --packages GROUP[,GROUP...] [--build DIR [CMAKE_OPTION...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: $0 --packages GROUP[,GROUP...] [--build DIR [CMAKE_OPTION...]]" >&2; exit 2; }
groups=() build_dir=
while (($#)); do
  (($# >= 2)) || usage
  case $1 in
    --packages) IFS=, read -r -a groups <<<"$2"; shift 2 ;;
    --build) build_dir=$2; shift 2; break ;;
    *) usage ;;
  esac
done
((${#groups[@]})) || { echo "$0: no --packages" >&2; exit 2; }

exec 9>"$root/setup.lock"
flock 9

# An unknown group ends the run here, with the packages script's own message.
list=$("$root/scripts/packages" "${groups[@]}") || exit 2
read -r -a packages <<<"$(tr '\n' ' ' <<<"$list")"
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null ||
      { echo "$0: installing ${missing[*]} needs root or sudo, which is not installed" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [[ -n "$build_dir" ]]; then
  cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
fi
