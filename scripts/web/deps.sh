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
# Where the registry cannot be reached (a network whose TLS this system's Node does not
# trust, also with the system's own certificates), the audit cannot run: that is written
# into node_modules/.registry-unreachable with npm's reason, and the web test says it skips
# the audit for it. Any other failure of npm stops here.
npm_ci() { (cd "$tests" && log_run env "$@" npm ci --ignore-scripts --no-audit --no-fund); }
if ! [ "$tests/node_modules/.package-lock.json" -nt "$tests/package-lock.json" ]; then
  log_step "installing the web test's npm packages..."
  before=$(wc -l <"$log_file")
  if ! npm_ci && ! npm_ci NODE_OPTIONS=--use-openssl-ca; then
    reason=$(tail -n +"$((before + 1))" "$log_file" |
      grep -o -E 'failed, reason: .*|code (ENOTFOUND|ECONNREFUSED|ETIMEDOUT|EAI_AGAIN|SELF_SIGNED_CERT_IN_CHAIN|UNABLE_TO_GET_ISSUER_CERT_LOCALLY)' |
      tail -n 1 | sed 's/^failed, reason: //')
    [ -n "$reason" ] || log_fail "npm ci in tests/web failed"
    mkdir -p "$tests/node_modules"
    echo "$reason" >"$tests/node_modules/.registry-unreachable"
    log_step "the npm registry cannot be reached ($reason): the web test skips its accessibility audit"
  fi
fi
