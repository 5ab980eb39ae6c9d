#!/usr/bin/env bash
# Installs the Debian packages of the named lists that are missing, and does nothing when
# all are present: run (packages-run.txt: building and running), package
# (packages-package.txt: making the Debian package), test (packages.txt: what the tests
# add), windows (windows/packages.txt: the cross build and Wine), web (web/packages.txt:
# the web build and Chromium); no name means run, package and test. A name ending in
# ":i386" has the i386 architecture added first. With --log FILE the package tools' output
# goes to FILE. Uses sudo when not run as root.
# Usage: scripts/deps.sh [--log FILE] [run] [package] [test] [windows] [web]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

log=""
if [ "${1:-}" = --log ]; then
  [ $# -ge 2 ] || { echo "usage: scripts/deps.sh [--log FILE] [run] [package] [test] [windows] [web]" >&2; exit 2; }
  log=$2
  shift 2
fi
[ $# -gt 0 ] || set -- run package test
lists=()
for name in "$@"; do
  case $name in
    run) lists+=("$here/packages-run.txt") ;;
    package) lists+=("$here/packages-package.txt") ;;
    test) lists+=("$here/packages.txt") ;;
    windows) lists+=("$here/windows/packages.txt") ;;
    web) lists+=("$here/web/packages.txt") ;;
    *) echo "deps: no package list '$name' (run, package, test, windows, web)" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
known() { apt-cache show "$1" >/dev/null 2>&1; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# The package tools' own output goes to the log when there is one, else to the terminal,
# as quiet as they can be.
quiet=()
[ -n "$log" ] || quiet=(-qq)
logged() {
  if [ -n "$log" ]; then "$@" >>"$log" 2>&1; else "$@"; fi
}

fail() {
  if [ -n "$log" ]; then
    echo "deps: $1; the package tools' output is in $log" >&2
  else
    echo "deps: $1" >&2
  fi
  exit 1
}

missing=()
while read -r line; do
  line=${line%%#*}
  line=$(echo "$line" | tr -d '[:space:]')
  [ -n "$line" ] || continue
  IFS='|' read -ra choices <<<"$line"
  have=""
  for choice in "${choices[@]}"; do installed "$choice" && have=$choice && break; done
  [ -n "$have" ] || missing+=("$line")
done < <(cat "${lists[@]}")

[ ${#missing[@]} = 0 ] && exit 0

echo "deps: ${#missing[@]} of the listed packages are missing; updating the package lists..."
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  logged as_root dpkg --add-architecture i386 || fail "adding the i386 architecture failed"
fi
logged as_root apt-get update "${quiet[@]}" || fail "apt-get update failed"
chosen=()
for line in "${missing[@]}"; do
  IFS='|' read -ra choices <<<"$line"
  pick=""
  for choice in "${choices[@]}"; do known "$choice" && pick=$choice && break; done
  [ -n "$pick" ] || fail "no package found for $line"
  chosen+=("$pick")
done
count=$(apt-get install --simulate --no-install-recommends "${chosen[@]}" 2>/dev/null | grep -c '^Inst ' || true)
echo "deps: installing $count packages..."
logged as_root apt-get install -y "${quiet[@]}" --no-install-recommends "${chosen[@]}" || fail "installing ${chosen[*]} failed"
