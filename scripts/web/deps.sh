#!/usr/bin/env bash
# Installs what the web build and its test in headless Chromium need (packages.txt beside
# this file). Does nothing when everything is present.
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/../deps.sh" web
