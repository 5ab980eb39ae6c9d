#!/usr/bin/env bash
# Builds the Windows presentation (scripts/windows/build.sh) and runs its end-to-end test
# under Wine, Xvfb and a private PulseAudio null sink (tests/windows/e2e.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=${OMBREL_BUILD_DIR:-$root/build}
win=${OMBREL_WINDOWS_BUILD_DIR:-$root/build-windows}

"$root/scripts/windows/build.sh"
"$root/tests/windows/e2e.sh" "$win" "$native/data" "$native/tools/ombrel"
