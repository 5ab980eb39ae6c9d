#!/usr/bin/env bash
# Writes the decoder benchmarks' large picture to FILE: 4000 x 3000 (12 MP), photo-like
# (a fractal plasma, softened, with grain), 4:2:0 at quality 90, the same at every run.
# Usage: scripts/bench-picture.sh FILE
set -euo pipefail
[ $# = 1 ] || { echo "usage: scripts/bench-picture.sh FILE" >&2; exit 2; }
convert -size 4000x3000 -seed 4 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
  -sampling-factor 2x2 -quality 90 "$1"
