#!/usr/bin/env bash
# Cross-builds the presentation for 32-bit Windows into build-windows/ (or
# $OMBREL_WINDOWS_BUILD_DIR) with the windows preset: wellnote.exe, the test helpers,
# wellnote.zip and the installer wellnote-setup.exe. The native build comes first
# (scripts/build-cross.sh): it makes the data that goes into both and the `ombrel` tool
# the tests compare with.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exec "$root/scripts/build-cross.sh" windows "${OMBREL_WINDOWS_BUILD_DIR:-$root/build-windows}"
