#!/usr/bin/env bash
# Installs what the Windows cross build and its Wine test need: the mingw-w64 cross
# compiler, Wine with its 32-bit half (i386 multiarch), Xvfb, xdotool, ImageMagick and
# PulseAudio. Does nothing when everything is present. Uses sudo when not run as root.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

missing=()
while read -r line; do
  line=${line%%#*}
  line=$(echo "$line" | tr -d '[:space:]')
  [ -n "$line" ] || continue
  installed "$line" || missing+=("$line")
done <"$here/packages.txt"

[ ${#missing[@]} = 0 ] && exit 0

echo "windows deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
