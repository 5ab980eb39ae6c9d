#!/usr/bin/env bash
# Builds the web edition into build-web/ (or $OMBREL_WEB_BUILD_DIR) with the web preset:
# the site in build-web/site/ that scripts/web/serve serves, and the tests' helpers. The
# native build (scripts/build.sh, into $OMBREL_BUILD_DIR or build/) comes first: it makes
# the data that goes into the site's data package and the tools the tests compare with.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=${OMBREL_BUILD_DIR:-$root/build}
web=${OMBREL_WEB_BUILD_DIR:-$root/build-web}

"$root/scripts/build.sh"
"$root/scripts/web/deps.sh"
"$root/scripts/windows/sources.sh" "$web/sources"
(cd "$root" && cmake --preset web -B "$web" -DOMBREL_NATIVE_BUILD_DIR="$native" >/dev/null)
cmake --build "$web" -j "$(nproc)"
