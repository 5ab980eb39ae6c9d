#!/usr/bin/env bash
# End-to-end test of wellnote.exe under Wine, in a private Xvfb with a private PulseAudio
# null sink. Each case unpacks wellnote.zip, the package a Windows user gets, into a
# fresh folder, starts the exe there as a double click does, with its own folder as the
# working folder, and drives it with real X input (xdotool):
#   run        the window's title and client size; the page opened from the cover's menu,
#              then moved by the wheel and a drag, each screenshot equal to `ombrel shot`;
#              keys that scroll; Escape and the right button back to the cover; Escape
#              twice to quit with "BYE !"; the sound captured from the sink's monitor
#              holding the first track from its start
#   no-sound   no sound server: the "Harmalt Error" box, and the program runs on
#   size       prop_config width 800, height 600 give an 800 x 600 client area; Alt+F4
#              closes the window and the program ends as it should
#   scale      prop_config width 480, height 300, scale 2 give a 960 x 600 client area
#              (the 640 x 300 screen at scale 2 would not fit this display) that shows
#              the page opened by a click on its enlarged menu row as `ombrel shot`
#              enlarged by pixel repetition; F11 covers the display with the screen at the
#              largest whole scale centred on black, and F11 again gives the window back
# usage: e2e.sh WINDOWS_BUILD DATA_DIR OMBREL_TOOL
# A failing check is reported and the run goes on, so no -e here.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
win_build=$(cd "${1:?usage: e2e.sh WINDOWS_BUILD DATA_DIR OMBREL_TOOL}" && pwd)
data=$(cd "${2:?}" && pwd)
ombrel=${3:?}
package=$win_build/wellnote.zip
probe=$win_build/window_probe.exe
sound_check=$win_build/sound_check.exe
for f in "$package" "$probe" "$sound_check" "$ombrel"; do
  [ -e "$f" ] || { echo "e2e: missing $f" >&2; exit 2; }
done

# shellcheck source=wine_env.sh
source "$here/wine_env.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wellnote-wine.XXXXXX")
program_pid=
capture_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$capture_pid" ] && kill "$capture_pid" 2>/dev/null || true
  wine_env_stop
  if [ "${failures:-1}" = 0 ]; then rm -rf "$scratch"; else echo "e2e: files kept in $scratch"; fi
}
trap cleanup EXIT
wine_env_start "$scratch/env" "$win_build/wine-prefix"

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
[ -n "$MENU_ROW_PAGE2_Y" ] || { echo "e2e: no menu row opens page $WRAP_PAGE" >&2; exit 2; }

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }

# Starts the exe in working folder $1 with the environment as it stands.
start_program() {
  local work=$1
  (cd "$work" && exec wine ./wellnote.exe) >"$work/wine.out" 2>&1 &
  program_pid=$!
}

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

# Waits until two screenshots half a second apart are equal (the page has come to rest).
wait_still() {
  local shot=$1 seconds=$2
  local deadline=$((SECONDS + seconds))
  client_shot "$shot.a"
  while :; do
    sleep 0.5
    client_shot "$shot"
    [ "$(pixel_difference "$shot.a" "$shot")" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] || return 1
    mv "$shot" "$shot.a"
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

# Unpacks the package into $scratch/$1; prints the folder that holds wellnote.exe.
prepare_work() {
  mkdir -p "$scratch/$1"
  (cd "$scratch/$1" && cmake -E tar xf "$package")
  echo "$scratch/$1/wellnote"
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
  if log_ends_with_bye "$work"; then pass "log.txt ends with BYE !"; else fail "log.txt does not end with BYE !: $(tail -n 5 "$work/log.txt" 2>/dev/null | tr '\n' '|')"; fi
}

case_run() {
  case_name=run
  local work
  work=$(prepare_work run)
  # The recording runs before the program starts, so it holds the track's first frame.
  parec -d ombrel_null.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    >"$work/capture.raw" &
  capture_pid=$!
  if ! wait_for 10 test -s "$work/capture.raw"; then fail "parec records nothing"; return; fi
  start_program "$work"
  if ! wait_for 60 has_window "$TITLE_PATTERN"; then
    fail "no window titled 'Wellnote #1 (2006)' within 60 s; log: $(cat "$work/log.txt" 2>/dev/null | tr '\n' '|')"
    return
  fi
  window=$(visible_window "$TITLE_PATTERN")
  pass "the window 'Wellnote #1 (2006)' is shown"
  if ! read_client; then fail "window_probe found no window"; return; fi
  client_is 640 300
  [ "$probe_title" = "Wellnote #1 (2006)" ] || fail "the platform gives the title '$probe_title'"

  open_wrap_page "$work" menu
  if has_window '^Harmalt Error$'; then fail "an error box is shown with a sound server running"; fi

  # One wheel notch toward the user moves the page up by 32 pixels.
  xdotool click 5
  expected_shot "$WRAP_PAGE" -32 "$work/expected-wheel.ppm" &&
  if wait_screen "$work/expected-wheel.ppm" 10 "$work/wheel.ppm"; then
    pass "one wheel notch equals ombrel shot --scroll -32"
  else
    fail "after a wheel notch $work/wheel.ppm differs from --scroll -32 in $last_difference pixels"
  fi

  # A drag with the left button held moves the page with the pointer, pixel for pixel.
  xdotool mousemove $((origin_x + 320)) $((origin_y + 200)) mousedown 1
  sleep 0.3
  xdotool mousemove $((origin_x + 320)) $((origin_y + 140))
  sleep 0.3
  xdotool mouseup 1
  expected_shot "$WRAP_PAGE" -92 "$work/expected-drag.ppm" &&
  if wait_screen "$work/expected-drag.ppm" 10 "$work/drag.ppm"; then
    pass "a 60-pixel drag up equals ombrel shot --scroll -92"
  else
    fail "after the drag $work/drag.ppm differs from --scroll -92 in $last_difference pixels"
  fi

  # Page Down held scrolls on; the page coasts to rest somewhere else.
  client_shot "$work/before-keys.ppm"
  focus_window
  xdotool keydown Next
  sleep 0.4
  xdotool keyup Next
  if wait_still "$work/keys.ppm" 20 && pictures_differ "$work/before-keys.ppm" "$work/keys.ppm"; then
    pass "Page Down scrolls the page"
  else
    fail "Page Down did not move the page to a new rest ($work/keys.ppm)"
  fi

  # Escape on a page shows the cover, whose menu then opens the page again at its top.
  key_to_window Escape
  sleep 1
  open_wrap_page "$work" escape
  # The right button from any page shows the cover as well.
  click_client 320 250 3
  sleep 1
  open_wrap_page "$work" right-button

  quit_with_two_escapes "$work"
  kill "$capture_pid" 2>/dev/null || true
  wait "$capture_pid" 2>/dev/null || true
  capture_pid=
  log_has "$work" "MAIN: screenX = 640" || fail "log.txt lacks 'MAIN: screenX = 640'"

  local report
  if report=$(cd "$work" && wine "$sound_check" data/music1.ogg capture.raw 3 2>&1 | tr -d '\r'); then
    pass "the sink's monitor holds data/music1.ogg: $(echo "$report" | sed -n 2p)"
  else
    fail "the captured sound does not hold data/music1.ogg: $report"
  fi
}

case_no_sound() {
  case_name=no-sound
  local work
  work=$(prepare_work no-sound)
  local server=$PULSE_SERVER
  export PULSE_SERVER=unix:$scratch/no-server-here
  start_program "$work"
  export PULSE_SERVER=$server
  if wait_for 60 has_window '^Harmalt Error$'; then
    pass "the 'Harmalt Error' box is shown"
  else
    fail "no 'Harmalt Error' box within 60 s"
    return
  fi
  local box box_text
  box=$(visible_window '^Harmalt Error$')
  import -window "$box" "$work/box.png" 2>/dev/null || true
  box_text=$(cd "$scratch" && wine "$probe" box 2>/dev/null | tr -d '\r')
  if [ "$box_text" = "text=DSound: DirectSoundCreate error" ]; then
    pass "the box says 'DSound: DirectSoundCreate error'"
  else
    fail "the box says '${box_text#text=}' (screenshot $work/box.png)"
  fi
  window=$(visible_window "$TITLE_PATTERN")
  [ -n "$window" ] || { fail "no program window behind the box"; return; }
  timeout 5 xdotool windowfocus --sync "$box" 2>/dev/null || true
  sleep 0.2
  xdotool keydown Return
  sleep "$HOLD"
  xdotool keyup Return
  if wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Harmalt Error\$' >/dev/null 2>&1"; then
    pass "Return closes the box"
  else
    fail "the box stays after Return"
  fi
  read_client || { fail "window_probe found no window"; return; }
  open_wrap_page "$work" runs-on
  quit_with_two_escapes "$work"
  if log_has "$work" '^[0-9]*: eof$'; then fail "log.txt has 'eof' although no sound ever played"; fi
}

case_size() {
  case_name=size
  local work
  work=$(prepare_work size)
  printf 'width 800\nheight 600\n@\n' >"$work/prop_config"
  start_program "$work"
  await_window || return
  client_is 800 600
  log_has "$work" "MAIN: screenY = 600" || fail "log.txt lacks 'MAIN: screenY = 600'"
  # Alt+F4 closes the window through the platform's default handling.
  sleep 2
  key_to_window alt+F4
  if wait_program_end 20 && log_ends_with_bye "$work"; then
    pass "Alt+F4 closes the window and the program ends with BYE !"
  else
    fail "Alt+F4 did not end the program with BYE !"
  fi
}

case_scale() {
  case_name=scale
  local work
  work=$(prepare_work scale)
  printf 'width 480\nheight 300\nscale 2\n@\n' >"$work/prop_config"
  start_program "$work"
  await_window || return
  client_is 960 600 || return
  "$ombrel" shot --data "$data" --page "$WRAP_PAGE" --size 480x300 "$work/shot.ppm" >/dev/null ||
    { fail "ombrel shot --size 480x300 failed"; return; }
  convert "$work/shot.ppm" -sample 200% "$work/expected-scaled.ppm"
  click_client 480 $((2 * MENU_ROW_PAGE2_Y)) 1
  if wait_screen "$work/expected-scaled.ppm" 30 "$work/scaled.ppm"; then
    pass "the page from the enlarged menu row equals ombrel shot at scale 2"
  else
    fail "screenshot $work/scaled.ppm differs from the shot at scale 2 in $last_difference pixels"
  fi

  # The display of 1024 x 768 holds the 480 x 300 screen at scale 2, at (32, 84).
  key_to_window F11
  if wait_for 10 bash -c "cd '$scratch' && wine '$probe' 2>/dev/null | tr -d '\r' | grep -q ' client=1024x768 '"; then
    read_client
    pass "F11: the window covers the display"
    convert "$work/expected-scaled.ppm" -background black -gravity center -extent 1024x768 "$work/expected-full.ppm"
    if wait_screen "$work/expected-full.ppm" 10 "$work/full.ppm"; then
      pass "full screen shows the shot at scale 2 centred on black"
    else
      fail "screenshot $work/full.ppm differs from the centred shot in $last_difference pixels"
    fi
  else
    fail "F11 did not cover the display"
  fi
  key_to_window F11
  if wait_for 10 bash -c "cd '$scratch' && wine '$probe' 2>/dev/null | tr -d '\r' | grep -q ' client=960x600 '"; then
    read_client
    pass "F11 again: the window is back"
    if wait_screen "$work/expected-scaled.ppm" 10 "$work/back.ppm"; then
      pass "the window shows the shot at scale 2 again"
    else
      fail "screenshot $work/back.ppm differs from the shot at scale 2 in $last_difference pixels"
    fi
  else
    fail "F11 again did not give the window back"
  fi
  key_to_window alt+F4
  if wait_program_end 20 && log_ends_with_bye "$work"; then
    pass "Alt+F4 ends the program with BYE !"
  else
    fail "Alt+F4 did not end the program with BYE !"
  fi
}

case_run
end_program
case_no_sound
end_program
case_size
end_program
case_scale
end_program

if [ "$failures" = 0 ]; then
  echo "e2e under Wine: all cases passed"
else
  echo "e2e under Wine: $failures failure(s)"
  exit 1
fi
