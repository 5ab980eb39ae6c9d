#!/usr/bin/env bash
# Times scripts/run as a new machine meets it: the committed tree of REV (default HEAD)
# copied into a pristine Debian 12 root (scripts/pristine-root.sh) and run there under a
# private Xvfb; prints the seconds from the command to each of its phase lines and to the
# window on screen.
# Needs root (chroot, mounts).
# Usage: scripts/bench-run.sh [REV]
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -le 1 ] || { echo "usage: scripts/bench-run.sh [REV]" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "bench-run: needs root for chroot and its mounts" >&2; exit 2; }
if [ -z "${OMBREL_BENCH_RUN_UNSHARED:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
  OMBREL_BENCH_RUN_UNSHARED=1 exec unshare --mount --propagation private "$0" "$@"
fi

work=$(mktemp -d /var/tmp/ombrel-bench-run.XXXXXX)
root=$work/root
run_pid="" xvfb_pid="" follow_pid=""
finish() {
  [ -z "$run_pid" ] || kill -- "-$run_pid" 2>/dev/null || kill "$run_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -z "$follow_pid" ] || kill "$follow_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  findmnt -rno TARGET | grep -q "^$root" || rm -rf --one-file-system "$work"
}
trap finish EXIT

"$here/scripts/pristine-root.sh" "$root" /var/tmp/ombrel-bench-run-debootstrap.log
mount -t proc proc "$root/proc"
mkdir -p "$root/src"
git -C "$here" archive "${1:-HEAD}" | tar -x -C "$root/src"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"

since() { awk -v start="$start" -v now="$(date +%s.%N)" 'BEGIN { printf "%6.1f", now - start }'; }
: >"$work/run.out"
start=$(date +%s.%N)
setsid chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DISPLAY="$display" \
  SDL_AUDIODRIVER=dummy /src/scripts/run >"$work/run.out" 2>&1 &
run_pid=$!
# Each line of the run's output with the seconds it came at.
(
  shown=0
  while :; do
    lines=$(wc -l <"$work/run.out")
    if [ "$lines" -gt "$shown" ]; then
      sed -n "$((shown + 1)),${lines}p" "$work/run.out" | while IFS= read -r line; do echo "$(since) s  $line"; done
      shown=$lines
    fi
    sleep 0.2
  done
) &
follow_pid=$!
window=$(DISPLAY=$display timeout 600 xdotool search --sync --onlyvisible --name '^Wellnote #1 \(2006\)$' | head -n 1) || true
seen=$(since)
sleep 0.3
if [ -z "$window" ]; then
  echo "bench-run: no window; the run said:" >&2
  cat "$work/run.out" >&2
  exit 1
fi
echo "$seen s  the window is on screen ($(nproc) cores)"
