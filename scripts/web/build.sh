#!/usr/bin/env bash
# Builds the web edition into build-web/ (or $OMBREL_WEB_BUILD_DIR) with the web preset:
# the site in build-web/site/ that scripts/web/serve serves, and the tests' helpers. The
# native build comes first (scripts/build-cross.sh): it makes the data that goes into the
# site's data package and the tools the tests compare with.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
exec "$root/scripts/build-cross.sh" web "${OMBREL_WEB_BUILD_DIR:-$root/build-web}"
