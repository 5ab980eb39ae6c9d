#!/usr/bin/env bash
# Installs missing packages, configures (once, with the release preset) and builds the
# project into build/ (or $OMBREL_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
build=${OMBREL_BUILD_DIR:-$root/build}
[ -f "$build/CMakeCache.txt" ] || (cd "$root" && cmake --preset release -B "$build" >/dev/null)
cmake --build "$build" -j "$(nproc)" "$@"
