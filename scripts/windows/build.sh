#!/usr/bin/env bash
# Cross-builds the presentation for 32-bit Windows into build-windows/ (or
# $OMBREL_WINDOWS_BUILD_DIR): wellnote.exe, the test helpers and wellnote.zip. The native
# build (scripts/build.sh, into $OMBREL_BUILD_DIR or build/) comes first: it makes the
# data that goes into the zip and the `ombrel` tool the tests compare with.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=${OMBREL_BUILD_DIR:-$root/build}
win=${OMBREL_WINDOWS_BUILD_DIR:-$root/build-windows}

"$root/scripts/build.sh"
"$root/scripts/windows/deps.sh"
"$root/scripts/windows/sources.sh" "$win/sources"
if [ ! -f "$win/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$win" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DOMBREL_TESTS=OFF -DOMBREL_BENCH=OFF \
    -DOMBREL_WINDOWS_DATA_DIR="$native/data" >/dev/null
fi
cmake --build "$win" -j "$(nproc)"
cmake --build "$win" --target wellnote_zip
