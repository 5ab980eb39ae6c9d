#!/usr/bin/env bash
# The web build's decode time under Node (bench/image/jpeg_web_bench.cpp): each picture
# decoded in memory into a kept buffer at the portable level and with WebAssembly SIMD,
# alternately, N rounds, pinned to the cores given; the first round's pixels are checked
# against the reference decoder. Without PICTURE, the shipped pictures of the native
# build's data and a 12 megapixel 4:2:0 picture made as scripts/bench-decode.sh makes it.
# usage: scripts/bench-decode-web.sh [-b BUILD] [-n N] [-c CORES] [PICTURE...]
#   -b   the web build; default build-web
#   -n   rounds; default 15
#   -c   the cores Node runs on (taskset's list); default 3
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-web
rounds=15
cores=3
while getopts "b:n:c:" option; do
  case $option in
    b) build=$OPTARG ;;
    n) rounds=$OPTARG ;;
    c) cores=$OPTARG ;;
    *) echo "usage: scripts/bench-decode-web.sh [-b BUILD] [-n N] [-c CORES] [PICTURE...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
bench=$build/jpeg_web_bench.js
[ -f "$bench" ] || { echo "bench-decode-web: no $bench (scripts/web/build.sh)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pictures=("$@")
if [ ${#pictures[@]} = 0 ]; then
  pictures=("$root"/build/data/*.jpg "$scratch/12mp.jpg")
  "$root/scripts/bench-picture.sh" "$scratch/12mp.jpg"
fi
# The bench writes the tracked memory's marker files into its folder.
cd "$scratch"
taskset -c "$cores" node "$bench" --rounds "$rounds" "${pictures[@]}"
