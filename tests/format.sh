#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as its .clang-format says.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t sources < <(find bench forms one_link two_link tests -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"
echo "clang-format $(clang-format --version | grep -oE '[0-9]+\.[0-9.]+' | head -n 1):" \
  "${#sources[@]} sources as .clang-format lays them out"
