#!/usr/bin/env bash
# Builds the Windows presentation (scripts/windows/build.sh) and runs its tests under
# Wine, Xvfb and a private PulseAudio null sink (CTest label wine): the zip's end-to-end
# test (tests/windows/e2e.sh) and the installer's (tests/windows/installer.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
win=${OMBREL_WINDOWS_BUILD_DIR:-$root/build-windows}

"$root/scripts/windows/build.sh"
ctest --test-dir "$win" -L '^wine$' --output-on-failure -V
