# The commands' manners, sourced by the run, test and package commands and the scripts
# they call: one line a step on the terminal, the tools' own output in a log, and the
# log's last lines when a step fails. Each run of a command adds a part to its log, headed
# by the command's name and the date; the log keeps the last log_runs parts. A script
# called by another with --log FILE writes into its caller's part.

log_runs=5
log_head='^=== [a-z-]+, [0-9-]+ [0-9:]+ [+-][0-9]+ ===$'

# log_open NAME FILE: NAME begins the terminal lines; this run's part of FILE begins here.
# Of the earlier parts, the last log_runs - 1 that hold more than their heading stay.
log_open() {
  log_join "$1" "$2"
  if [ -f "$log_file" ]; then
    awk -v keep=$((log_runs - 1)) -v head="$log_head" '
      NR == FNR { if ($0 ~ head) parts++; else if (parts) filled[parts] = 1; next }
      FNR == 1 { for (p = parts; p >= 1 && keep > 0; p--) if (filled[p]) { kept[p] = 1; keep-- } }
      $0 ~ head { part++ }
      kept[part]' "$log_file" "$log_file" >"$log_file.new"
    mv "$log_file.new" "$log_file"
  fi
  printf '=== %s, %s ===\n' "$log_name" "$(date '+%Y-%m-%d %H:%M:%S %z')" >>"$log_file"
}

# log_join NAME FILE: as log_open, but in the part a calling command has begun.
log_join() {
  log_name=$1
  mkdir -p "$(dirname "$2")"
  log_file=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
}

# log_start NAME DEFAULT ARGS...: for a script that may be called with --log FILE before
# its other arguments: joins FILE, else opens DEFAULT. log_shift is how many of ARGS the
# option took.
log_start() {
  local name=$1 default=$2
  shift 2
  if [ "${1:-}" = --log ]; then
    [ $# -ge 2 ] || { echo "$name: --log needs a file" >&2; exit 2; }
    log_join "$name" "$2"
    log_shift=2
  else
    log_open "$name" "$default"
    log_shift=0
  fi
}

log_step() { echo "$log_name: $*"; }

# log_run COMMAND...: runs COMMAND with its output in the log.
log_run() { "$@" >>"$log_file" 2>&1; }

# log_fail TEXT: says what failed and shows the last lines of this run's part of the log.
log_fail() {
  echo "$log_name: $1; the last lines of $log_file:" >&2
  tac "$log_file" | awk -v head="$log_head" 'NR > 15 || $0 ~ head { exit } { print }' | tac >&2 || true
  exit 1
}

# log_workflow PRESET: runs CMake's workflow preset PRESET with its whole output in the
# log. The terminal gets a line for each step and, of the test step, every test that did
# not pass with its output, and CTest's summary.
log_workflow() {
  local preset=$1 status=0
  cmake --workflow --preset "$preset" 2>&1 | tee -a "$log_file" |
    awk -v prefix="$log_name: workflow $preset" "$log_ctest_filter" || status=$?
  case $status in
    0) ;;
    # The filter's own status: tests failed, and the terminal has shown them.
    3) echo "$log_name: workflow $preset: tests failed, shown above; the whole output is in $log_file" >&2
       exit 1 ;;
    *) log_fail "workflow $preset failed" ;;
  esac
}

# The terminal's share of a workflow's output. CTest prints a line for each test that
# starts and one for each that ends; on failure, the test's output follows its end line
# (verbose output, before it, stays in the log). Ends with status 3 when tests failed.
log_ctest_filter='
/^Executing workflow step [0-9]+ of [0-9]+: / {
  step = $7
  print prefix ": " (step == "configure" ? "configuring" : step == "build" ? "building" : "testing") "..."
  testing = step == "test"; summary = 0; showing = 0
  next
}
!testing { next }
summary { print; next }
/tests passed, [0-9]+ tests? failed out of/ {
  summary = 1; print
  if ($0 !~ / 0 tests failed/) failed = 1
  next
}
/^ *Start +[0-9]+: / || /^test [0-9]+$/ { showing = 0; next }
/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / { showing = $0 !~ /(Passed|\*\*\*Skipped) +[0-9.]+ sec$/ }
showing { print }
END { exit failed ? 3 : 0 }
'
