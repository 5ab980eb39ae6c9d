#!/usr/bin/env bash
# SDL's development files for a build against the installed shared library, without the
# ~160 development packages that libsdl2-dev depends on (X11, Wayland, PulseAudio, GLib
# and others, only needed for linking SDL statically). Prints the CMake option that points
# find_package(SDL2) at them: nothing when libsdl2-dev is installed, else the unpacked
# files of libsdl2-dev of the installed libsdl2-2.0-0's version, kept in DIR (downloaded
# once with apt-get download, whose output goes to the caller's log LOG).
# Usage: scripts/sdl-dev.sh DIR LOG
set -euo pipefail
[ $# = 2 ] || { echo "usage: scripts/sdl-dev.sh DIR LOG" >&2; exit 2; }
dir=$1
. "$(dirname "${BASH_SOURCE[0]}")/log.sh"
log_join sdl-dev "$2"
status() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
status libsdl2-dev && exit 0
status libsdl2-2.0-0 || log_fail "libsdl2-2.0-0 is not installed"

version=$(dpkg-query -W -f='${Version}' libsdl2-2.0-0)
multiarch=$(gcc -print-multiarch)
config=$dir/usr/lib/$multiarch/cmake/SDL2
if [ "$(cat "$dir/version" 2>/dev/null)" != "$version" ]; then
  rm -rf "$dir"
  mkdir -p "$dir/download"
  (cd "$dir/download" && log_run apt-get download "libsdl2-dev=$version") ||
    log_fail "apt-get download libsdl2-dev=$version failed"
  dpkg-deb -x "$dir"/download/libsdl2-dev_*.deb "$dir"
  rm -rf "$dir/download"
  # The package's link names the shared library beside it; the installed one is elsewhere.
  ln -sfn "/usr/lib/$multiarch/libSDL2-2.0.so.0" "$dir/usr/lib/$multiarch/libSDL2.so"
  # SDL_config.h takes the architecture's configuration from <SDL2/_real_SDL_config.h>,
  # found through the compiler's architecture folder once installed; here, through SDL's
  # own include folder.
  ln -sfn "../$multiarch/SDL2" "$dir/usr/include/SDL2/SDL2"
  echo "$version" >"$dir/version"
fi
[ -f "$config/sdl2-config.cmake" ] || log_fail "no sdl2-config.cmake in $config"
echo "-DSDL2_DIR=$config"
