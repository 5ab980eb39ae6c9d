#!/usr/bin/env bash
# Whole-process decode time: `ombrel decode PICTURE /dev/null` beside `djpeg -ppm` on the
# same file, run alternately N times each pinned to one core, from the shell's clock
# around each process (start-up and linking included). Prints each program's median and
# its lowest and highest time in milliseconds, and djpeg's median divided by ours. Without
# PICTURE a 12 megapixel 4:2:0 picture (4000 x 3000, quality 90) is made with ImageMagick.
# usage: scripts/bench-decode.sh [-p OMBREL] [-n N] [-c CORE] [PICTURE]
#   -p   the ombrel tool; default build/tools/ombrel
#   -n   runs of each program; default 21
#   -c   the core both run on; default 1
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ombrel=$root/build/tools/ombrel
runs=21
core=1
while getopts "p:n:c:" option; do
  case $option in
    p) ombrel=$OPTARG ;;
    n) runs=$OPTARG ;;
    c) core=$OPTARG ;;
    *) echo "usage: scripts/bench-decode.sh [-p OMBREL] [-n N] [-c CORE] [PICTURE]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -x "$ombrel" ] || { echo "bench-decode: no ombrel tool at $ombrel (-p)" >&2; exit 2; }
command -v djpeg >/dev/null || { echo "bench-decode: djpeg is missing (scripts/deps.sh test)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
picture=${1:-}
if [ -z "$picture" ]; then
  picture=$scratch/12mp.jpg
  convert -size 4000x3000 -seed 4 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
    -sampling-factor 2x2 -quality 90 "$picture"
fi
# Both must agree on the picture before they are timed.
"$ombrel" decode "$picture" "$scratch/ombrel.ppm"
djpeg -ppm -outfile "$scratch/djpeg.ppm" "$picture"
[ "$(head -c 20 "$scratch/ombrel.ppm" | head -n 2)" = "$(head -c 20 "$scratch/djpeg.ppm" | head -n 2)" ] ||
  { echo "bench-decode: the two give different headers" >&2; exit 1; }
rm -f "$scratch"/*.ppm

# Microseconds of one run of the command, from the shell's own clock (no extra process).
elapsed() {
  local start=${EPOCHREALTIME/./}
  taskset -c "$core" "$@" >/dev/null
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

ours=() peer=()
for ((i = 0; i < runs; ++i)); do
  ours+=("$(elapsed "$ombrel" decode "$picture" /dev/null)")
  peer+=("$(elapsed djpeg -ppm -outfile /dev/null "$picture")")
done

# median, lowest and highest of the microseconds given, in milliseconds
summary() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 / 1000 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f %.1f", m, v[1], v[NR] }'
}
read -r ours_median ours_low ours_high <<<"$(summary "${ours[@]}")"
read -r peer_median peer_low peer_high <<<"$(summary "${peer[@]}")"
echo "$(basename "$picture"), $runs runs each on core $core, milliseconds: median [lowest highest]"
printf 'ombrel decode  %7.1f [%7.1f %7.1f]\n' "$ours_median" "$ours_low" "$ours_high"
printf 'djpeg -ppm     %7.1f [%7.1f %7.1f]\n' "$peer_median" "$peer_low" "$peer_high"
awk -v a="$ours_median" -v b="$peer_median" 'BEGIN { printf "speed (djpeg median / ours): %.2fx\n", b / a }'
