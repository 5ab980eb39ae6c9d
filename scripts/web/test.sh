#!/usr/bin/env bash
# The web edition's workflow (CMakePresets.json, preset web): installs what it needs,
# fetches Debian's libogg and Tremor sources into build-web/sources, then configures,
# builds and runs its tests in headless Chromium (CTest label web). It takes the data and
# tools of the release build in build/, which the release workflow makes. One line a step
# on the terminal, and of the tests the summary and every test that failed with its
# output; the whole output goes to build-web/setup.log (scripts/log.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
. scripts/log.sh
log_open web build-web/setup.log

scripts/web/deps.sh --log "$log_file"
scripts/cross-sources.sh --log "$log_file" build-web/sources
log_workflow web
