#!/usr/bin/env bash
# Installs what the web build and its test in headless Chromium need (packages.txt beside
# this file). Does nothing when everything is present; otherwise as scripts/deps.sh
# does, with its log.
# Usage: scripts/web/deps.sh [--log FILE]
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/../deps.sh" "$@" web
