#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time (the fuzz tests of the fuzzing build call
# it): usage fuzz-target.sh TARGET SECONDS FUZZ_DIR CORPUS [SEED_DIR...]. New inputs go
# into CORPUS; an input that makes the target fail is kept in FUZZ_DIR/findings/ and the
# end of the target's log is shown.
set -euo pipefail
target=$1 seconds=$2 fuzz_dir=$3 corpus=$4
shift 4
name=$(basename "$target")
mkdir -p "$corpus" "$fuzz_dir/findings" "$fuzz_dir/run"
log=$fuzz_dir/$name.log
# The targets write their scratch files (marker files, the property file) here.
cd "$fuzz_dir/run"
if ! "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$fuzz_dir/findings/$name-" "$corpus" "$@" >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "fuzz: $name found a fault; input kept in $fuzz_dir/findings/" >&2
  exit 1
fi
grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$log" || true
