#!/bin/sh
# usage: runtime_libraries.sh PROGRAM
# Passes when the shared libraries PROGRAM needs (its NEEDED entries) are those of the C and
# C++ runtime alone; otherwise exit 1 naming the others. The front `ombrel` must load no
# builder library (FreeType, libpng, libsndfile and theirs): loading them was most of its
# start-up.
set -eu
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$1: no NEEDED entries found" >&2; exit 1; }
others=$(printf '%s\n' "$needed" | grep -v -E '^(libc|libm|libstdc\+\+|libgcc_s|libpthread|libdl|librt|ld-linux[-a-z0-9_.]*)\.so' || true)
[ -z "$others" ] || { echo "$1 links libraries beyond the C and C++ runtime:" $others >&2; exit 1; }
echo "$1 needs only:" $needed
