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
# client-area rows inside each menu row of the cover
for entry in "119 intro" "137 water" "155 decoder" "173 sound" "191 about"; do
  set -- $entry
  xdotool mousemove --window "$window" 320 "$1" click 1
  sleep 1
  import -window "$window" -quality 85 "$out/$2.jpg"
  xdotool key --window "$window" Escape
  sleep 1
done
echo "shots: $(ls "$out")"
