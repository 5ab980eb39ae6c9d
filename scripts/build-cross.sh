#!/usr/bin/env bash
# Builds a preset that takes its data and tools from the native build (windows, web) into
# DIR: the native build first (scripts/build.sh, into $OMBREL_BUILD_DIR or build/), then the
# preset's packages (scripts/PRESET/deps.sh) and Debian's libogg and Tremor sources (into
# DIR/sources, scripts/cross-sources.sh), then the preset itself. One line a step on the
# terminal; the tools' output goes to DIR/setup.log (scripts/log.sh).
# Usage: scripts/build-cross.sh PRESET DIR
set -euo pipefail
[ $# = 2 ] || { echo "usage: scripts/build-cross.sh PRESET DIR" >&2; exit 2; }
preset=$1 dir=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=${OMBREL_BUILD_DIR:-$root/build}
shown=${dir#"$root/"}
. "$root/scripts/log.sh"
log_open "$preset" "$dir/setup.log"

"$root/scripts/build.sh" --log "$log_file"
"$root/scripts/$preset/deps.sh" --log "$log_file"
"$root/scripts/cross-sources.sh" --log "$log_file" "$dir/sources"
log_step "configuring $shown/..."
(cd "$root" && log_run cmake --preset "$preset" -B "$dir" -DOMBREL_NATIVE_BUILD_DIR="$native") ||
  log_fail "configuring $dir failed"
log_step "building into $shown/..."
log_run cmake --build "$dir" -j "$(nproc)" || log_fail "the build of $dir failed"
log_step "built into $shown/"
