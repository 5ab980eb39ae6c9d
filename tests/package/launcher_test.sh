#!/usr/bin/env bash
# The launcher's choice of working folder, from its template: an absolute XDG_STATE_HOME
# serves without HOME, relative values of HOME and the XDG variables are ignored, and with
# no absolute place at all it refuses without making anything. The flags go through to the
# program, --help and --version from where the launcher was started and without a working
# folder, a relative --data or --config made absolute. The program it starts here prints
# the folder it was started in, then its arguments, one a line.
# Usage: launcher_test.sh TEMPLATE
set -euo pipefail
template=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/start" "$work/abs"
printf '#!/bin/sh\npwd\nfor a in "$@"; do echo "$a"; done\n' >"$work/program"
chmod +x "$work/program"
sed -e "s|@WELLNOTE_PROGRAM@|$work/program|" -e "s|@WELLNOTE_DATA@|$work/data|" -e "s|@WELLNOTE_LAUNCHER_NAME@|wellnote|" \
  -e "s|@WELLNOTE_LIBRARIES@||" "$template" >"$work/launcher"
chmod +x "$work/launcher"

failures=0
# case NAME EXPECTED-STATUS EXPECTED-OUTPUT VARIABLE=VALUE...
case_() {
  local name=$1 status=$2 expected=$3 got
  shift 3
  got=$(cd "$work/start" && env -i PATH="$PATH" "$@" "$work/launcher" 2>&1) && code=0 || code=$?
  if [ "$code" != "$status" ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: status $code, said '$got'; wanted $status, '$expected'"
    failures=$((failures + 1))
  fi
  if [ -n "$(ls -A "$work/start")" ]; then
    echo "FAIL $name: made $(ls -A "$work/start") in the folder it was started from"
    failures=$((failures + 1))
    rm -rf "${work:?}/start/"*
  fi
}
no_place="wellnote: HOME is not set to an absolute path, nor XDG_STATE_HOME: no place for the working folder"
case_ "absolute XDG_STATE_HOME, no HOME" 0 "$work/abs/wellnote" XDG_STATE_HOME="$work/abs"
case_ "absolute HOME" 0 "$work/abs/.local/state/wellnote" HOME="$work/abs"
case_ "relative XDG_STATE_HOME" 0 "$work/abs/.local/state/wellnote" HOME="$work/abs" XDG_STATE_HOME=rel
case_ "relative HOME" 1 "$no_place" HOME=rel
case_ "no HOME" 1 "$no_place"
case_ "relative XDG_CONFIG_HOME" 0 "$work/abs/x/wellnote" XDG_STATE_HOME="$work/abs/x" XDG_CONFIG_HOME=rel
# flags_case NAME EXPECTED-OUTPUT [VARIABLE=VALUE...] -- ARGUMENT...: status 0.
flags_case() {
  local name=$1 expected=$2 got variables=()
  shift 2
  while [ "$1" != -- ]; do
    variables+=("$1")
    shift
  done
  shift
  got=$(cd "$work/start" && env -i PATH="$PATH" "${variables[@]}" "$work/launcher" "$@" 2>&1) && code=0 || code=$?
  if [ "$code" != 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: status $code, said '$got'; wanted 0, '$expected'"
    failures=$((failures + 1))
  fi
}
nl=$'\n'
state=$work/abs/.local/state/wellnote
flags_case "flags go through" "$state$nl--scale${nl}2$nl--nosound" HOME="$work/abs" -- --scale 2 --nosound
flags_case "relative data and config" "$state$nl--data$nl$work/start/pics$nl--config$nl$work/start/my config" \
  HOME="$work/abs" -- --data pics --config "my config"
flags_case "absolute data" "$state$nl--data$nl/srv/pics" HOME="$work/abs" -- --data /srv/pics
flags_case "a missing value stays missing" "$state$nl--data$nl--nosound" HOME="$work/abs" -- --data --nosound
flags_case "help needs no working folder" "$work/start$nl--fps${nl}30$nl--help" -- --fps 30 --help
flags_case "version needs no working folder" "$work/start$nl--version" HOME=rel -- --version
[ "$failures" = 0 ] && echo "launcher test: every case as expected"
exit "$((failures > 0))"
