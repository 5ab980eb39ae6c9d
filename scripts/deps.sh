#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing; does nothing
# when all are present. Uses sudo when not run as root.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
known() { apt-cache show "$1" >/dev/null 2>&1; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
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
done <"$here/packages.txt"

[ ${#missing[@]} = 0 ] && exit 0

echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
chosen=()
for line in "${missing[@]}"; do
  IFS='|' read -ra choices <<<"$line"
  pick=""
  for choice in "${choices[@]}"; do known "$choice" && pick=$choice && break; done
  [ -n "$pick" ] || { echo "deps: no package found for $line" >&2; exit 1; }
  chosen+=("$pick")
done
as_root apt-get install -y -qq --no-install-recommends "${chosen[@]}"
