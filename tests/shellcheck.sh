#!/usr/bin/env bash
# Runs shellcheck on every shell script of the project, following the files they source.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t scripts < <(grep -lrE '^#!/usr/bin/env bash|^#!/bin/(ba)?sh' scripts tests .ci packaging debian |
  sort; ls scripts/*.sh tests/e2e/*.sh)
mapfile -t scripts < <(printf '%s\n' "${scripts[@]}" | sort -u)
shellcheck --external-sources --source-path=SCRIPTDIR "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
