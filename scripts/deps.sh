#!/usr/bin/env bash
# Installs the Debian packages of the named lists that are missing, and does nothing when
# all are present: run (packages-run.txt: building and running), package
# (packages-package.txt: making the Debian package), test (packages.txt: what the tests
# add), windows (windows/packages.txt: the cross build and Wine), web (web/packages.txt:
# the web build and Chromium); no name means run, package and test. A name ending in
# ":i386" has the i386 architecture added first. Says how many packages it installs and
# the disk they take before it does; the package tools' output goes to the log
# (scripts/log.sh): FILE with --log FILE, else build/setup.log. Uses sudo when not run as
# root.
# Usage: scripts/deps.sh [--log FILE] [run] [package] [test] [windows] [web]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/log.sh"
log_start deps "$here/../build/setup.log" "$@"
shift "$log_shift"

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

# A size in bytes as apt writes it (1000-based units).
size() { awk -v bytes="$1" 'BEGIN { split("B kB MB GB TB", unit); u = 1
  while (bytes >= 1000 && u < 5) { bytes /= 1000; u++ }
  printf(u == 1 ? "%d %s" : "%.1f %s", bytes, unit[u]) }'; }

missing=()
while read -r line; do
  line=${line%%#*}
  line=$(echo "$line" | tr -d '[:space:]')
  [ -n "$line" ] || continue
  IFS='|' read -ra choices <<<"$line"
  have=""
  for choice in "${choices[@]}"; do installed "$choice" && have=$choice && break; done
  [ -n "$have" ] || missing+=("$line")
done < <(cat "${lists[@]}" | awk '!seen[$0]++')

[ ${#missing[@]} = 0 ] && exit 0

log_step "${#missing[@]} of the listed packages are missing; updating the package lists..."
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  log_run as_root dpkg --add-architecture i386 || log_fail "adding the i386 architecture failed"
fi
log_run as_root apt-get update || log_fail "apt-get update failed"
chosen=()
for line in "${missing[@]}"; do
  IFS='|' read -ra choices <<<"$line"
  pick=""
  for choice in "${choices[@]}"; do known "$choice" && pick=$choice && break; done
  [ -n "$pick" ] || log_fail "no package found for $line"
  chosen+=("$pick")
done

# What apt would install, from its simulation: each package as NAME:ARCH=VERSION, whose
# installed size the package lists give; and the files it would download, with their size.
plan=$(apt-get install --simulate --no-install-recommends "${chosen[@]}" 2>>"$log_file" |
  awk '/^Inst / { name = $2; sub(/:.*/, "", name)
                  for (i = 3; i <= NF; i++) if ($i ~ /^\(/) break
                  arch = $NF; gsub(/[][()]/, "", arch)
                  print name ":" arch "=" substr($i, 2) }') || log_fail "apt cannot install ${chosen[*]}"
count=$(grep -c . <<<"$plan" || true)
installed_kib=$(xargs -r apt-cache show --no-all-versions <<<"$plan" 2>>"$log_file" |
  awk '/^Installed-Size:/ { sum += $2 } END { print sum + 0 }')
download=$(apt-get install --print-uris -qq --no-install-recommends "${chosen[@]}" 2>>"$log_file" |
  awk '{ sum += $3 } END { print sum + 0 }')
log_step "installing $count packages: $(size "$download") to download, $(size $((installed_kib * 1024))) once installed..."
log_run as_root apt-get install -y --no-install-recommends "${chosen[@]}" || log_fail "installing ${chosen[*]} failed"
