#!/usr/bin/env bash
# End-to-end test of wellnote.exe under Wine, in a private Xvfb with a private PulseAudio
# null sink. Each case unpacks wellnote.zip, the package a Windows user gets, into a
# fresh folder, starts the exe there as a double click does, with its own folder as the
# working folder, and drives it with real X input (xdotool):
#   run        the read-me beside the exe; the window's title and client size; the page
#              opened from the cover's menu, then moved by the wheel and a drag, each
#              screenshot equal to `ombrel shot`; keys that scroll; Escape and the right
#              button back to the cover; Escape twice to quit with "BYE !"; the sound
#              captured from the sink's monitor holding the first track from its start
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

# shellcheck source=wine_window.sh
source "$here/wine_window.sh"
wine_test_start e2e "$win_build/wine-prefix"

# Starts the exe in working folder $1 with the environment as it stands.
start_program() {
  local work=$1
  (cd "$work" && exec wine ./wellnote.exe) >"$work/wine.out" 2>&1 &
  program_pid=$!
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

# Unpacks the package into $scratch/$1; prints the folder that holds wellnote.exe.
prepare_work() {
  mkdir -p "$scratch/$1"
  (cd "$scratch/$1" && cmake -E tar xf "$package")
  echo "$scratch/$1/wellnote"
}

case_run() {
  case_name=run
  local work
  work=$(prepare_work run)
  if cmp -s "$win_build/Read me.txt" "$work/Read me.txt"; then
    pass "the zip holds Read me.txt beside wellnote.exe"
  else
    fail "the zip has no Read me.txt beside wellnote.exe, or another one than the build's"
  fi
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
