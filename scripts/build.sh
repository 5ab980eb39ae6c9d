#!/usr/bin/env bash
# Installs missing packages, configures (once, with the release preset) and builds the
# project into build/ (or $OMBREL_BUILD_DIR); further arguments go to `cmake --build`.
# One line a step on the terminal; the package tools' and the build's output go to the log
# (scripts/log.sh): FILE with --log FILE, else the build folder's setup.log.
# Usage: scripts/build.sh [--log FILE] [BUILD_OPTIONS...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${OMBREL_BUILD_DIR:-$root/build}
. "$root/scripts/log.sh"
log_start build "$build/setup.log" "$@"
shift "$log_shift"

"$root/scripts/deps.sh" --log "$log_file"
if [ ! -f "$build/CMakeCache.txt" ]; then
  log_step "configuring ${build#"$root/"}/..."
  (cd "$root" && log_run cmake --preset release -B "$build") || log_fail "configuring $build failed"
fi
log_step "building into ${build#"$root/"}/..."
log_run cmake --build "$build" -j "$(nproc)" "$@" || log_fail "the build of $build failed"
