#!/usr/bin/env bash
# Idle CPU of the presentation on its cover: runs wellnote in a private Xvfb (on a display
# number of its own, which Xvfb picks and reports through -displayfd), each pinned to
# cores of its own so that the load of other work does not move them around; lets it
# settle, then reads its CPU time (user + system, /proc/PID/stat) and the X server's over
# a measuring window and prints each as a share of one core, with the frames presented
# in that window (counted by bench/device/present_count.cpp, preloaded into the program)
# and the program's CPU time per presented frame. Sound goes to SDL's disk driver
# (written to /dev/null in real time), so the music is decoded as with a card.
# usage: scripts/bench-idle.sh [-p PROGRAM] [-d DATA] [-t SECONDS] [-r FPS] [-T THREADS] [-c CORES] [-s CORES]
#                              [-u | -f] [CASE ...]
#   CASE      WIDTHxHEIGHT or WIDTHxHEIGHTxSCALE, the prop_config of the run;
#             default 640x300 1920x1080
#   -p, -d    the program and its data folder; default build/app/wellnote, build/data
#   -t        the measuring window in seconds; default 20
#   -r        the fps property of the run (15 to 240); default none, the display's rate
#   -T        the threads property of the run; default none, the program's own choice
#   -c, -s    the cores (a taskset list) the program, with its frame threads, and the X
#             server run on; default 3-6 and 7
#   -u        unmap the window before measuring (hidden: nothing is composed)
#   -f        press F11 before measuring (full screen on the 2560 x 1600 display)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$root/build/app/wellnote
data=$root/build/data
seconds=20
rate=
threads=
unmap=0
fullscreen=0
program_cores=3-6
server_cores=7
while getopts "p:d:t:r:T:c:s:uf" option; do
  case $option in
    p) program=$(realpath "$OPTARG") ;;
    d) data=$(realpath "$OPTARG") ;;
    t) seconds=$OPTARG ;;
    r) rate=$OPTARG ;;
    T) threads=$OPTARG ;;
    c) program_cores=$OPTARG ;;
    s) server_cores=$OPTARG ;;
    u) unmap=1 ;;
    f) fullscreen=1 ;;
    *) sed -n '2,24p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(640x300 1920x1080)
[ -x "$program" ] || { echo "bench-idle: no program at $program" >&2; exit 2; }
[ -f "$data/cover.jpg" ] || { echo "bench-idle: no data in $data" >&2; exit 2; }

. "$root/scripts/bench-x.sh"
bench_x_open bench-idle

counter_library=$scratch/present_count.so
# shellcheck disable=SC2046
c++ -std=c++20 -O2 -shared -fPIC -o "$counter_library" "$root/bench/device/present_count.cpp" \
  $(pkg-config --cflags sdl2) -ldl || { echo "bench-idle: the frame counter does not build" >&2; exit 1; }
# The frames presented so far, from the run's counter file.
presents() {
  if [ -s "$1" ]; then od -An -t u8 -N 8 "$1" | tr -d ' '; else echo 0; fi
}

bench_x_start bench-idle "$server_cores"

ticks_per_second=$(getconf CLK_TCK)
# CPU time of a process in clock ticks: utime and stime, fields 14 and 15 of its stat
# line, counted after the command name, which may hold spaces.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

echo "display :$display, wellnote on cores $program_cores, Xvfb on cores $server_cores"
printf '%-20s %14s %12s %10s %16s\n' "case" "wellnote %core" "Xvfb %core" "frames/s" "wellnote ms/frame"
for case in "${cases[@]}"; do
  IFS=x read -r width height scale <<<"$case"
  work=$scratch/$case
  mkdir -p "$work"
  ln -s "$data" "$work/data"
  {
    printf 'width %s\nheight %s\n' "$width" "$height"
    [ -z "${scale:-}" ] || printf 'scale %s\n' "$scale"
    [ -z "$rate" ] || printf 'fps %s\n' "$rate"
    [ -z "$threads" ] || printf 'threads %s\n' "$threads"
    printf '@\n'
  } >"$work/prop_config"
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null OMBREL_PRESENT_COUNT="$work/presents" \
    LD_PRELOAD="$counter_library" exec taskset -c "$program_cores" "$program") >"$work/out.txt" 2>&1 &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wellnote #1 \(2006\)$' | head -n 1) ||
    { echo "bench-idle: no window for $case" >&2; exit 1; }
  [ "$unmap" = 0 ] || xdotool windowunmap "$window"
  if [ "$fullscreen" = 1 ]; then
    xdotool windowfocus "$window" keydown F11
    sleep 0.2
    xdotool keyup F11
  fi
  sleep 3
  start_time=$(date +%s.%N)
  program_start=$(cpu_ticks "$program_pid")
  server_start=$(cpu_ticks "$xvfb_pid")
  frames_start=$(presents "$work/presents")
  sleep "$seconds"
  program_end=$(cpu_ticks "$program_pid")
  server_end=$(cpu_ticks "$xvfb_pid")
  frames_end=$(presents "$work/presents")
  end_time=$(date +%s.%N)
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
  label=$case
  [ "$unmap" = 0 ] || label="$label hidden"
  [ "$fullscreen" = 0 ] || label="$label full"
  [ -z "$rate" ] || label="$label fps $rate"
  [ -z "$threads" ] || label="$label threads $threads"
  awk -v c="$label" -v p=$((program_end - program_start)) -v f=$((frames_end - frames_start)) \
    -v s=$((server_end - server_start)) -v hz="$ticks_per_second" -v t0="$start_time" -v t1="$end_time" \
    'BEGIN { t = t1 - t0; printf "%-20s %14.1f %12.1f %10.1f %16s\n", c, 100 * p / hz / t, 100 * s / hz / t,
             f / t, (f > 0 ? sprintf("%.2f", 1000 * p / hz / f) : "-") }'
done
