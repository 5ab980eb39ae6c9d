#!/usr/bin/env bash
# Whole-process decode time: `ombrel decode PICTURE OUT.ppm` beside `djpeg -ppm` with
# its defaults and with its fast settings (`-dct fast -nosmooth`: the fast integer
# transform and plain repetition upsampling, the work ours does) on the same file, run
# alternately N times each pinned to one core, from the shell's clock around each process
# (start-up and linking included). Each program writes its PPM over its own previous one
# in a scratch folder in memory (/dev/shm where there is one), the same work for all:
# not /dev/null, which ombrel decode, writing beside its output and renaming into place,
# would replace with a file of its own. First the pixels are compared (PSNR and the largest
# difference, ImageMagick's compare), then it prints each program's median and its lowest
# and highest time in milliseconds, and djpeg's medians divided by ours. Without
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
# The least PSNR against djpeg's fast output that counts as the same picture: two fast
# transforms differ by a level here and there (above 40 dB); a wrong decode is far below.
MIN_PSNR=35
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

scratch=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$scratch"' EXIT
picture=${1:-}
if [ -z "$picture" ]; then
  picture=$scratch/12mp.jpg
  "$root/scripts/bench-picture.sh" "$picture"
fi
# The pictures must agree before they are timed: the same header, and pixels within what
# two fast integer transforms may differ by (their fixed-point precision and rounding
# are not the same). Ours is set beside djpeg's fast output and its accurate one.
"$ombrel" decode "$picture" "$scratch/ombrel.ppm"
djpeg -ppm -outfile "$scratch/djpeg.ppm" "$picture"
djpeg -dct fast -nosmooth -ppm -outfile "$scratch/fast.ppm" "$picture"
for peer in djpeg fast; do
  [ "$(head -c 20 "$scratch/ombrel.ppm" | head -n 2)" = "$(head -c 20 "$scratch/$peer.ppm" | head -n 2)" ] ||
    { echo "bench-decode: ombrel and $peer give different headers" >&2; exit 1; }
done
# compare prints its figure on stderr and exits 1 when the pictures differ at all.
psnr() { compare -metric PSNR "$scratch/ombrel.ppm" "$scratch/$1.ppm" null: 2>&1 | cut -d ' ' -f 1 || true; }
# The largest difference of a sample, in levels of 255 (compare gives it as a fraction).
peak() { compare -metric PAE "$scratch/ombrel.ppm" "$scratch/$1.ppm" null: 2>&1 | tr -d '()' | awk '{ printf "%.0f", $2 * 255 }' || true; }
fast_psnr=$(psnr fast) fast_peak=$(peak fast) accurate_psnr=$(psnr djpeg) accurate_peak=$(peak djpeg)
echo "pixels against djpeg -dct fast -nosmooth: PSNR $fast_psnr dB, largest difference $fast_peak of 255"
echo "pixels against djpeg (accurate, smooth):  PSNR $accurate_psnr dB, largest difference $accurate_peak of 255"
awk -v p="$fast_psnr" -v min="$MIN_PSNR" 'BEGIN { exit !(p == "inf" || p + 0 >= min) }' ||
  { echo "bench-decode: ombrel's pixels are not djpeg's fast ones (PSNR below $MIN_PSNR dB)" >&2; exit 1; }
rm -f "$scratch"/*.ppm

# Microseconds of one run of the command, from the shell's own clock (no extra process).
elapsed() {
  local start=${EPOCHREALTIME/./}
  taskset -c "$core" "$@" >/dev/null
  local end=${EPOCHREALTIME/./}
  echo $((end - start))
}

ours=() peer=() fast=()
for ((i = 0; i < runs; ++i)); do
  ours+=("$(elapsed "$ombrel" decode "$picture" "$scratch/ombrel.ppm")")
  peer+=("$(elapsed djpeg -ppm -outfile "$scratch/djpeg.ppm" "$picture")")
  fast+=("$(elapsed djpeg -dct fast -nosmooth -ppm -outfile "$scratch/fast.ppm" "$picture")")
done

# median, lowest and highest of the microseconds given, in milliseconds
summary() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 / 1000 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f %.1f", m, v[1], v[NR] }'
}
read -r ours_median ours_low ours_high <<<"$(summary "${ours[@]}")"
read -r peer_median peer_low peer_high <<<"$(summary "${peer[@]}")"
read -r fast_median fast_low fast_high <<<"$(summary "${fast[@]}")"
echo "$(basename "$picture"), $runs runs each on core $core, milliseconds: median [lowest highest]"
printf 'ombrel decode                   %7.1f [%7.1f %7.1f]\n' "$ours_median" "$ours_low" "$ours_high"
printf 'djpeg -ppm                      %7.1f [%7.1f %7.1f]\n' "$peer_median" "$peer_low" "$peer_high"
printf 'djpeg -dct fast -nosmooth -ppm  %7.1f [%7.1f %7.1f]\n' "$fast_median" "$fast_low" "$fast_high"
awk -v a="$ours_median" -v b="$peer_median" 'BEGIN { printf "speed (djpeg median / ours): %.2fx\n", b / a }'
awk -v a="$ours_median" -v b="$fast_median" 'BEGIN { printf "speed (djpeg fast median / ours, the goal): %.2fx\n", b / a }'
