#!/usr/bin/env bash
# Screenshots of the six pages for the README: runs the built presentation in a virtual
# X server, opens each page from the cover's menu and saves the window as JPEG.
# Usage: content/shots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/, content/shots/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/content/shots}
mkdir -p "$out"
work=$(mktemp -d)
xvfb_pid=""
show_pid=""
finish() {
  if [ -n "$show_pid" ]; then kill "$show_pid" 2>/dev/null || true; wait "$show_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

cp -r "$build/data" "$work/data"
Xvfb -displayfd 3 -screen 0 800x600x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
(cd "$work" && SDL_AUDIODRIVER=dummy exec "$build/app/wellnote" >/dev/null) &
show_pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Wellnote #1 \(2006\)$' | head -1)
sleep 1
import -window "$window" -quality 85 "$out/cover.jpg"
# The cover's menu rows from the presentation itself, top to bottom, one picture each.
names=(intro water decoder sound about)
row=0
"$build/tools/ombrel" menu >"$work/menu"
while read -r top height _; do
  set -- $((top + height / 2)) "${names[$row]}"
  row=$((row + 1))
  # A click and a key held for a moment, as a hand does.
  xdotool mousemove --window "$window" 320 "$1" mousedown 1 sleep 0.1 mouseup 1
  sleep 1
  import -window "$window" -quality 85 "$out/$2.jpg"
  xdotool keydown --window "$window" Escape sleep 0.1 keyup --window "$window" Escape
  sleep 1
done <"$work/menu"
# Each page has a picture of its own: a lost click or key would show the cover or the
# previous page again, close to a picture taken before (the water moves a little).
shots=("$out"/*.jpg)
for ((i = 0; i < ${#shots[@]}; i++)); do
  for ((j = i + 1; j < ${#shots[@]}; j++)); do
    # compare's status is 1 for pictures that differ, as these should.
    distance=$( (compare -metric RMSE "${shots[i]}" "${shots[j]}" null: 2>&1 || true) | sed 's/.*(\(.*\))/\1/')
    if awk -v d="$distance" 'BEGIN { exit !(d < 0.08) }'; then
      echo "shots: $(basename "${shots[i]}") and $(basename "${shots[j]}") are alike ($distance)" >&2
      exit 1
    fi
  done
done
echo "shots: $(ls "$out")"
