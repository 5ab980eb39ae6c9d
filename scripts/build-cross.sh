#!/usr/bin/env bash
# Builds a preset that takes its data and tools from the native build (windows, web) into
# DIR: the native build first (scripts/build.sh, into $OMBREL_BUILD_DIR or build/), then the
# preset's packages (scripts/PRESET/deps.sh) and Debian's libogg and Tremor sources (into
# DIR/sources), then the preset itself.
# Usage: scripts/build-cross.sh PRESET DIR
set -euo pipefail
[ $# = 2 ] || { echo "usage: scripts/build-cross.sh PRESET DIR" >&2; exit 2; }
preset=$1 dir=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=${OMBREL_BUILD_DIR:-$root/build}

"$root/scripts/build.sh"
"$root/scripts/$preset/deps.sh"
"$root/scripts/cross-sources.sh" "$dir/sources"
(cd "$root" && cmake --preset "$preset" -B "$dir" -DOMBREL_NATIVE_BUILD_DIR="$native" >/dev/null)
cmake --build "$dir" -j "$(nproc)"
