# Sourced by the benchmarks that run the presentation in an X server of their own
# (scripts/bench-idle.sh, bench/frame_switch/run.sh).
# bench_x_open NAME: $scratch, a folder removed at the end together with the program
#   ($program_pid, once the caller sets it) and the server.
# bench_x_start NAME CORES: Xvfb pinned to CORES, large enough for a 3840 x 2160 window and
#   for scales of the default size up to 4, on a display number that it picks itself
#   (-displayfd); exports DISPLAY and sets $display.
bench_x_open() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  xvfb_pid=
  program_pid=
  trap bench_x_cleanup EXIT
}
bench_x_cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
bench_x_start() {
  mkfifo "$scratch/display"
  taskset -c "$2" Xvfb -displayfd 3 -screen 0 3840x2400x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  read -r -t 30 display <"$scratch/display" || { echo "$1: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$display
}
