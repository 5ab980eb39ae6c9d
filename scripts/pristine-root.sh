#!/usr/bin/env bash
# A pristine Debian 12 root as a new machine has it, for the tests and measurements that
# must start from nothing: debootstrap's minbase from the mirror this machine's apt uses,
# made once and kept in $OMBREL_PRISTINE_ROOT (default /var/tmp/ombrel-pristine/bookworm),
# then copied to DEST with this machine's resolver and apt sources. Needs root. The
# debootstrap's output goes to LOG.
# Usage: scripts/pristine-root.sh DEST LOG
set -euo pipefail
[ $# = 2 ] || { echo "usage: scripts/pristine-root.sh DEST LOG" >&2; exit 2; }
dest=$1 log=$2
PATH=$PATH:/usr/sbin:/sbin
base=${OMBREL_PRISTINE_ROOT:-/var/tmp/ombrel-pristine/bookworm}
if [ ! -x "$base/bin/bash" ]; then
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  [ -n "$mirror" ] || { echo "pristine root: no Debian mirror in this machine's apt sources" >&2; exit 1; }
  echo "pristine root: making the Debian 12 root $base (once)"
  mkdir -p "$(dirname "$base")"
  rm -rf "$base.tmp"
  debootstrap --variant=minbase bookworm "$base.tmp" "$mirror" >"$log" 2>&1 ||
    { echo "pristine root: debootstrap failed; see $log" >&2; exit 1; }
  mv "$base.tmp" "$base"
fi
mkdir -p "$dest"
cp -a "$base/." "$dest/"
cp /etc/resolv.conf "$dest/etc/resolv.conf"
for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] && cp "$sources" "$dest$sources"
done
exit 0
