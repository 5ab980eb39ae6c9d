#!/usr/bin/env bash
# Downloads Debian's source tarballs of libogg and Tremor (libvorbisidec) into DEST for
# the cross builds, Windows and web, which unpack and compile them
# (cmake/cross_deps.cmake). apt runs with a private configuration under DEST/apt: its
# source entries are the system's own, turned into deb-src, and its lists and cache live
# there too, so the system's apt state stays as it was. Does nothing when both tarballs
# are present; else says so, with apt's output in the log (scripts/log.sh): FILE with
# --log FILE, else DEST/fetch.log.
# Usage: scripts/cross-sources.sh [--log FILE] DEST
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/cross-sources.sh [--log FILE] DEST" >&2; exit 2; }
dest=${*: -1}
. "$(dirname "${BASH_SOURCE[0]}")/log.sh"
log_start sources "$dest/fetch.log" "$@"
shift "$log_shift"
[ $# = 1 ] || { echo "usage: scripts/cross-sources.sh [--log FILE] DEST" >&2; exit 2; }
mkdir -p "$dest"
named=$dest
dest=$(cd "$dest" && pwd)
have() { compgen -G "$dest/$1" >/dev/null; }
have 'libogg_*.orig.tar.*' && have 'libvorbisidec_*.orig.tar.*' && exit 0

log_step "fetching Debian's libogg and Tremor sources into $named..."
apt=$dest/apt
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
: >"$apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt/sources.list.d/$(basename "$f")"
done

opts=(-o Dir::Etc::SourceList="$apt/sources.list"
      -o Dir::Etc::SourceParts="$apt/sources.list.d"
      -o Dir::State::Lists="$apt/lists"
      -o Dir::Cache="$apt/cache"
      -o APT::Sandbox::User="$(id -un)"
      -o Debug::NoLocking=1)
log_run apt-get "${opts[@]}" update || log_fail "apt-get update of the source lists failed"
(cd "$dest" && log_run apt-get "${opts[@]}" source --tar-only libogg libvorbisidec) ||
  log_fail "apt-get source libogg libvorbisidec failed"
rm -rf "$apt"
have 'libogg_*.orig.tar.*' && have 'libvorbisidec_*.orig.tar.*' || log_fail "apt-get source left no libogg or Tremor tarball"
