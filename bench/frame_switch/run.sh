#!/usr/bin/env bash
# The pause a page switch makes in the frames a running program presents, with the
# shipped water pictures and the worst cases of the frame tests (full-range noise,
# lettering, a field of dots; tests/app/water_pictures.h, written as JPEG at quality 100).
# Runs wellnote in a private Xvfb with each water in turn, pinned like
# scripts/bench-idle.sh, records the time of every presented frame (present_times.cpp,
# preloaded), and steps between the cover (water) and the introduction (Right, Left) every
# second. For each switch it takes the longest gap between two presented frames from the
# key to 1 s after, less the frame period (1/60 s), and prints the median and the range
# over the switches of each direction.
# usage: bench/frame_switch/run.sh [-p PROGRAM] [-d DATA] [-n SWITCHES] [-c CORES] [-s CORES] [-z SIZE] [-T THREADS]
#                                  [-m FOLDER] [WATER ...]
#   WATER     shipped, noise, lettering, dots; default all four
#   -n        switches each way; default 10
#   -z        the window's size, WIDTHxHEIGHT; default 1920x1080
#   -T        the threads property of the run; default none, the program's own choice
#   -m        only make the data folders, FOLDER/WATER, and end (for scripts/bench-idle.sh -d)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$root/build/app/wellnote
data=$root/build/data
switches=10
program_cores=3-6
server_cores=7
size=1920x1080
threads=
make_only=
while getopts "p:d:n:c:s:z:m:T:" option; do
  case $option in
    p) program=$(realpath "$OPTARG") ;;
    d) data=$(realpath "$OPTARG") ;;
    n) switches=$OPTARG ;;
    c) program_cores=$OPTARG ;;
    s) server_cores=$OPTARG ;;
    z) size=$OPTARG ;;
    m) make_only=$OPTARG ;;
    T) threads=$OPTARG ;;
    *) sed -n '2,18p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
waters=("$@")
[ ${#waters[@]} -gt 0 ] || waters=(shipped noise lettering dots)
[ -f "$data/cover.jpg" ] || { echo "frame_switch: no data in $data" >&2; exit 2; }

. "$root/scripts/bench-x.sh"
bench_x_open frame-switch

c++ -std=c++20 -O2 -I"$root" -I"$root/tests/app" -o "$scratch/water_picture" "$here/water_picture.cpp" ||
  { echo "frame_switch: the picture writer does not build" >&2; exit 1; }
# A data folder for the water: the shipped one's files, the water pictures replaced.
make_data() {
  local folder=$1 water=$2 kind
  mkdir -p "$folder"
  for file in "$data"/*; do ln -sf "$file" "$folder/"; done
  case $water in
    shipped) return ;;
    noise) kind=1 ;;
    lettering) kind=2 ;;
    dots) kind=3 ;;
    *) echo "frame_switch: no water $water" >&2; exit 2 ;;
  esac
  for which in 0 1; do
    local name=water.jpg
    [ "$which" = 0 ] || name=water2.jpg
    rm -f "$folder/$name"
    "$scratch/water_picture" "$kind" "$which" | cjpeg -quality 100 -grayscale >"$folder/$name"
  done
}
if [ -n "$make_only" ]; then
  for water in "${waters[@]}"; do make_data "$make_only/$water" "$water"; done
  exit 0
fi
[ -x "$program" ] || { echo "frame_switch: no program at $program" >&2; exit 2; }

times_library=$scratch/present_times.so
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -shared -fPIC -o "$times_library" "$here/present_times.cpp" $(pkg-config --cflags sdl2) -ldl ||
  { echo "frame_switch: the present recorder does not build" >&2; exit 1; }

bench_x_start frame_switch "$server_cores"

IFS=x read -r width height <<<"$size"
echo "display :$display, wellnote $size on cores $program_cores, Xvfb on cores $server_cores, $switches switches each way"
printf '%-10s %-22s %28s\n' "water" "switch" "pause beyond 1/60 s, ms (range)"
for water in "${waters[@]}"; do
  work=$scratch/$water
  make_data "$work/data" "$water"
  {
    printf 'width %s\nheight %s\n' "$width" "$height"
    [ -z "$threads" ] || printf 'threads %s\n' "$threads"
    printf '@\n'
  } >"$work/prop_config"
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null OMBREL_PRESENT_TIMES="$work/presents" \
    LD_PRELOAD="$times_library" exec taskset -c "$program_cores" "$program") >"$work/out.txt" 2>&1 &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wellnote #1 \(2006\)$' | head -n 1) ||
    { echo "frame_switch: no window for $water" >&2; exit 1; }
  sleep 2
  : >"$work/keys"
  for _ in $(seq "$switches"); do
    for key in Right Left; do
      echo "$key $(date +%s%N)" >>"$work/keys"
      xdotool windowfocus "$window" key "$key"
      sleep 1
    done
  done
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
  od -An -v -t d8 -w8 "$work/presents" | awk -v water="$water" -v keys="$work/keys" '
    { present[n++] = $1 }
    END {
      while ((getline line < keys) > 0) {
        split(line, f, " ")
        gap = 0
        for (i = 1; i < n; i++)
          if (present[i] > f[2] && present[i - 1] < f[2] + 1e9 && present[i] - present[i - 1] > gap)
            gap = present[i] - present[i - 1]
        pause = gap / 1e6 - 1000 / 60
        count[f[1]]++
        values[f[1], count[f[1]]] = pause > 0 ? pause : 0
      }
      for (key in count) {
        m = count[key]
        for (i = 1; i <= m; i++)
          for (j = i + 1; j <= m; j++)
            if (values[key, j] < values[key, i]) { t = values[key, i]; values[key, i] = values[key, j]; values[key, j] = t }
        median = m % 2 ? values[key, (m + 1) / 2] : (values[key, m / 2] + values[key, m / 2 + 1]) / 2
        label = key == "Right" ? "cover to introduction" : "introduction to cover"
        printf "%-10s %-22s %10.2f (%.2f - %.2f)\n", water, label, median, values[key, 1], values[key, m]
      }
    }'
done
