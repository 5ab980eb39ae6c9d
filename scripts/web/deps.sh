#!/usr/bin/env bash
# Installs what the web build and its test in headless Chromium need: the Debian packages
# of packages.txt beside this file (as scripts/deps.sh does, with its log), then the
# test's npm packages (tests/web/package.json, the accessibility audit) with `npm ci` from
# its lock file. Does nothing when everything is present.
# Usage: scripts/web/deps.sh [--log FILE]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/../deps.sh" "$@" web
. "$here/../log.sh"
log_start web-deps "$here/../../build-web/setup.log" "$@"
tests=$here/../../tests/web
# npm ci leaves its own record in node_modules: one newer than the lock file means the
# locked packages are in place.
if ! [ "$tests/node_modules/.package-lock.json" -nt "$tests/package-lock.json" ]; then
  log_step "installing the web test's npm packages..."
  (cd "$tests" && log_run npm ci --ignore-scripts --no-audit --no-fund) || log_fail "npm ci in tests/web failed"
fi
