#!/usr/bin/env bash
# Installs what the Windows cross build and its Wine test need (packages.txt beside this
# file): the mingw-w64 cross compiler, makensis for the installer, Wine with its 32-bit
# half, Xvfb, xdotool, ImageMagick and PulseAudio. Does nothing when everything is
# present; otherwise as scripts/deps.sh does, with its log.
# Usage: scripts/windows/deps.sh [--log FILE]
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/../deps.sh" "$@" windows
