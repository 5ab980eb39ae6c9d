#!/usr/bin/env bash
# Plays the sound stream in real time through SDL's disk driver for SOAK_SECONDS (600 by
# default) at the default buffer and at "buffer 4096", both runs side by side, with noisy
# ten-second tracks, and prints the halves played and the underruns of each run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${OMBREL_BUILD_DIR:-$root/build}
seconds=${SOAK_SECONDS:-600}
"$root/scripts/build.sh" --target sound_soak sound_bench_tracks >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for buffer in default 4096; do
  dir=$work/$buffer
  mkdir -p "$dir/data"
  cp "$build/bench/sound/tracks/n44.ogg" "$dir/data/music1.ogg"
  cp "$build/bench/sound/tracks/n22.ogg" "$dir/data/music2.ogg"
  [ "$buffer" = default ] || printf 'buffer %s\n' "$buffer" >"$dir/prop_config"
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    "$build/bench/sound/sound_soak" "$seconds" >"$dir/out.txt" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for buffer in default 4096; do
  printf '%s: %s\n' "$buffer" "$(tail -n 1 "$work/$buffer/out.txt")"
done
exit $status
