#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers)
# into build-fuzz/ and runs each for a bounded time: the JPEG decoder on the seeds its
# generator writes and the kept regression inputs, then the property file. Any finding
# fails the run; the input that caused it is kept in build-fuzz/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --workflow --preset fuzz
