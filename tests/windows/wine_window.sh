# Shell functions for the Wine tests that watch and drive the program's window: the
# test's start and end, pass and fail lines, finding the window, reading its client area
# through window_probe.exe, screenshots compared with `ombrel shot`, real X input
# (xdotool), the program's end and its log.txt. Sourced by e2e.sh and installer.sh once
# probe (window_probe.exe), ombrel (the tool) and data (the data folder the screens are
# computed from) are set; wine_test_start then sets scratch, the test's own folder.

# shellcheck source=wine_env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"

# What the test runs in the background, ended with it.
program_pid=
capture_pid=

wine_test_end() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$capture_pid" ] && kill "$capture_pid" 2>/dev/null || true
  wine_env_stop
  if [ "${failures:-1}" = 0 ]; then rm -rf "$scratch"; else echo "$wine_test_name: files kept in $scratch"; fi
}

# Starts the test named $1: a fresh scratch folder, removed at the end when every check
# passed, and the Wine environment in it, with the Wine prefix $2 (by default a fresh one
# in scratch).
wine_test_start() {
  wine_test_name=$1
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/wellnote-$1.XXXXXX")
  trap wine_test_end EXIT
  wine_env_start "$scratch/env" "${2:-$scratch/prefix}"
}

failures=0
case_name=
fail() {
  echo "FAIL [$case_name] $*"
  failures=$((failures + 1))
}
pass() { echo "ok   [$case_name] $*"; }

TITLE_PATTERN='^Wellnote #1 \(2006\)$'
# Page 2 is the first page drawn over the wrapping background, which stands still while
# the page does; the client-area y of the middle of the cover's menu row that opens it.
WRAP_PAGE=2
MENU_ROW_PAGE2_Y=$("$ombrel" menu | awk -v page="$WRAP_PAGE" '$3 == page { print $1 + int($2 / 2) }')
[ -n "$MENU_ROW_PAGE2_Y" ] || { echo "${0##*/}: no menu row opens page $WRAP_PAGE" >&2; exit 2; }

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }

# Waits for the program's own end; Wine's exit status says nothing, log.txt does.
wait_program_end() {
  local seconds=$1
  wait_for "$seconds" bash -c "! kill -0 $program_pid 2>/dev/null" || return 1
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# Reads the window's client size and screen origin from the platform: sets client_w,
# client_h, origin_x, origin_y and probe_title.
read_client() {
  local line
  line=$(cd "$scratch" && wine "$probe" 2>/dev/null | tr -d '\r')
  [[ $line =~ ^title=(.*)\ client=([0-9]+)x([0-9]+)\ origin=(-?[0-9]+),(-?[0-9]+)$ ]] || return 1
  probe_title=${BASH_REMATCH[1]}
  client_w=${BASH_REMATCH[2]}
  client_h=${BASH_REMATCH[3]}
  origin_x=${BASH_REMATCH[4]}
  origin_y=${BASH_REMATCH[5]}
}

# The program's window once shown, with its client area read; 1 after a failure line.
await_window() {
  if ! wait_for 60 has_window "$TITLE_PATTERN"; then fail "no window within 60 s"; return 1; fi
  window=$(visible_window "$TITLE_PATTERN")
  read_client || { fail "window_probe found no window"; return 1; }
}

# Passes when the client area is $1 x $2; otherwise fails, saying what it is, and gives 1.
client_is() {
  if [ "$client_w" = "$1" ] && [ "$client_h" = "$2" ]; then
    pass "client area $1 x $2"
    return 0
  fi
  fail "client area is $client_w x $client_h, not $1 x $2"
  return 1
}

# Screenshot of the client area into $1.
client_shot() {
  import -window root "$1.full.ppm"
  convert "$1.full.ppm" -crop "${client_w}x${client_h}+${origin_x}+${origin_y}" +repage "$1"
  rm -f "$1.full.ppm"
}

# Number of differing pixels between two pictures of one size; "unreadable" otherwise.
pixel_difference() {
  local count
  count=$(compare -metric AE "$1" "$2" null: 2>&1 | awk '{print $1}')
  [[ $count =~ ^[0-9]+$ ]] && echo "$count" || echo unreadable
}

# True when a screenshot taken now into $2 differs from picture $1.
pictures_differ_now() {
  client_shot "$2"
  pictures_differ "$1" "$2"
}

# True when two readable pictures differ in at least one pixel.
pictures_differ() {
  local count
  count=$(pixel_difference "$1" "$2")
  [[ $count =~ ^[0-9]+$ ]] && [ "$count" -gt 0 ]
}

# Waits up to $2 seconds for the client area to equal picture $1; the last screenshot
# stays in $3.
wait_screen() {
  local expected=$1 seconds=$2 shot=$3
  local deadline=$((SECONDS + seconds))
  while :; do
    client_shot "$shot"
    last_difference=$(pixel_difference "$expected" "$shot")
    [ "$last_difference" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.3
  done
}

# The screen `ombrel shot` computes for page $1 at scroll $2, into $3.
expected_shot() {
  if ! "$ombrel" shot --data "$data" --page "$1" --scroll "$2" --size "${client_w}x${client_h}" "$3" >/dev/null; then
    fail "ombrel shot --page $1 --scroll $2 failed"
    return 1
  fi
}

# Inputs are held for a moment, as a hand does: the device keeps only the last input of
# each pass of the main loop, so a press and release in one pass would leave the release.
HOLD=0.15

click_client() {
  xdotool mousemove $((origin_x + $1)) $((origin_y + $2)) mousedown "$3"
  sleep "$HOLD"
  xdotool mouseup "$3"
}

# Keys go where the X input focus is; Wine takes the focus change as an activation, so
# the keys follow once the focus has arrived.
focus_window() {
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.2
}

key_to_window() {
  focus_window
  xdotool keydown "$1"
  sleep "$HOLD"
  xdotool keyup "$1"
}

# Ends the program by its PID when a case left it running, so the next case is alone.
end_program() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    wait_program_end 10 || true
    program_pid=
  fi
}

log_has() { [ -f "$1/log.txt" ] && grep -q -- "$2" "$1/log.txt"; }

# Ends with "BYE !" and its empty lines, as the entry writes them.
log_ends_with_bye() {
  tail -n 5 "$1/log.txt" | sed 's/^[0-9]*: \{0,1\}//' | tr '\n' '|' | grep -qx '||BYE !|||'
}

# Opens page 2 from the cover's menu with a real click and waits for its exact picture.
open_wrap_page() {
  local work=$1 label=$2
  click_client 320 "$MENU_ROW_PAGE2_Y" 1
  expected_shot "$WRAP_PAGE" 0 "$work/expected-top.ppm" || return
  if wait_screen "$work/expected-top.ppm" 30 "$work/$label.ppm"; then
    pass "$label: the page from the menu equals ombrel shot --page $WRAP_PAGE"
  else
    fail "$label: screenshot $work/$label.ppm differs from ombrel shot in $last_difference pixels"
  fi
}

# From the page opened by open_wrap_page: Escape shows the cover (the screen leaves the
# page's picture), a second Escape quits.
quit_with_two_escapes() {
  local work=$1
  key_to_window Escape
  if wait_for 10 pictures_differ_now "$work/expected-top.ppm" "$work/cover.ppm"; then
    pass "Escape on the page shows the cover"
  else
    fail "the page stays after Escape ($work/cover.ppm)"
  fi
  sleep 0.5
  key_to_window Escape
  if wait_program_end 20; then
    pass "the program ended after Escape twice"
  else
    fail "the program still runs 20 s after Escape twice"
  fi
  # Wine may hand the last lines to the file a moment after the process is reported gone.
  if wait_for 10 log_ends_with_bye "$work"; then pass "log.txt ends with BYE !"; else fail "log.txt does not end with BYE !: $(tail -n 5 "$work/log.txt" 2>/dev/null | tr '\n' '|')"; fi
}

