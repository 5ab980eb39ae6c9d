#!/usr/bin/env bash
# The web edition's workflow (CMakePresets.json, preset web): installs what it needs,
# fetches Debian's libogg and Tremor sources into build-web/sources, then configures,
# builds and runs its tests in headless Chromium (CTest label web). It takes the data and
# tools of the release build in build/, which the release workflow makes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
scripts/web/deps.sh
scripts/cross-sources.sh build-web/sources
cmake --workflow --preset web
