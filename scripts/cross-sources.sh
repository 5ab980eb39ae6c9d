#!/usr/bin/env bash
# Downloads Debian's source tarballs of libogg and Tremor (libvorbisidec) into DEST for
# the cross builds, Windows and web, which unpack and compile them
# (cmake/cross_deps.cmake). apt runs with a private configuration under DEST/apt: its
# source entries are the system's own, turned into deb-src, and its lists and cache live
# there too, so the system's apt state stays as it was. Does nothing when both tarballs
# are present.
# Usage: scripts/cross-sources.sh DEST
set -euo pipefail
dest=${1:?usage: scripts/cross-sources.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
have() { compgen -G "$dest/$1" >/dev/null; }
have 'libogg_*.orig.tar.*' && have 'libvorbisidec_*.orig.tar.*' && exit 0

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
apt-get "${opts[@]}" update -qq
(cd "$dest" && apt-get "${opts[@]}" source --tar-only -qq libogg libvorbisidec)
rm -rf "$apt"
have 'libogg_*.orig.tar.*' && have 'libvorbisidec_*.orig.tar.*'
