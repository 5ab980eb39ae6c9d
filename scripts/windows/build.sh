#!/usr/bin/env bash
# Cross-builds the presentation for 32-bit Windows into build-windows/ (or
# $OMBREL_WINDOWS_BUILD_DIR) with the windows preset: wellnote.exe, the test helpers and
# wellnote.zip. The native build (scripts/build.sh, into $OMBREL_BUILD_DIR or build/)
# comes first: it makes the data that goes into the zip and the `ombrel` tool the tests
# compare with.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=${OMBREL_BUILD_DIR:-$root/build}
win=${OMBREL_WINDOWS_BUILD_DIR:-$root/build-windows}

"$root/scripts/build.sh"
"$root/scripts/windows/deps.sh"
"$root/scripts/windows/sources.sh" "$win/sources"
(cd "$root" && cmake --preset windows -B "$win" -DOMBREL_NATIVE_BUILD_DIR="$native" >/dev/null)
cmake --build "$win" -j "$(nproc)"
