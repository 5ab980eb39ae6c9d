#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers)
# into their own build directory and runs each for a bounded time: the JPEG decoder,
# seeded with the corpus its generator writes, then the property file. Any finding
# fails the run; the input that caused it is kept in <build>/findings/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${OMBREL_FUZZ_BUILD_DIR:-${OMBREL_BUILD_DIR:-$root/build}-fuzz}
jpeg_seconds=${OMBREL_FUZZ_JPEG_SECONDS:-60}
prop_seconds=${OMBREL_FUZZ_PROP_SECONDS:-20}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOMBREL_TESTS=OFF -DOMBREL_BENCH=OFF -DOMBREL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target jpeg_fuzz jpeg_fuzz_seeds prop_fuzz >/dev/null
mkdir -p "$build/seeds/jpeg" "$build/corpus/jpeg" "$build/corpus/prop" "$build/findings" "$build/run"
"$build/image/fuzz/jpeg_fuzz_seeds" "$build/seeds/jpeg"
# The targets write their scratch files (marker files, the property file) here.
cd "$build/run"
run_fuzzer() {
  local name=$1 seconds=$2
  shift 2
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$(basename "$name")-" "$@" >"$build/$(basename "$name").log" 2>&1; then
    tail -n 60 "$build/$(basename "$name").log" >&2
    echo "fuzz: $name found a fault; input kept in $build/findings/" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$build/$(basename "$name").log" || true
}
# The kept regression inputs join the seeds, so they run under the sanitizers each time.
run_fuzzer image/fuzz/jpeg_fuzz "$jpeg_seconds" -print_final_stats=1 "$build/corpus/jpeg" "$build/seeds/jpeg" \
  "$root/tests/image/regressions"
run_fuzzer core/fuzz/prop_fuzz "$prop_seconds" -print_final_stats=1 "$build/corpus/prop" "$root/core/fuzz/seeds"
echo "fuzz: no findings"
