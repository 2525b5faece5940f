#!/usr/bin/env bash
# The browser build's smoke test (CI's web stage): builds the site (tools/web/build.sh), installs
# Chromium and the test's npm packages, and plays the game in headless Chromium at a phone's size
# and a large one (tests/web/smoke.js). The native build's start menu is the colour reference; it is
# built first when build/lexipic is missing, and its content tool exports the content a page then
# plays from a content server. Screenshots go to build-web/smoke/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${LEXIPIC_WEB_BUILD_DIR:-$root/build-web}"
native="${LEXIPIC_BUILD_DIR:-$root/build}/lexipic"

# npm may come with a node of its own (NodeSource's); Debian's would conflict with it then.
extra=(chromium)
command -v npm >/dev/null 2>&1 || extra+=(npm)
"$root/tools/setup.sh" --install "${extra[@]}"
"$root/tools/web/build.sh"
[ -x "$native" ] && [ -x "$(dirname "$native")/lexipic-content" ] || "$root/tools/setup.sh" lexipic lexipic-content
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >&2)
exec node "$root/tests/web/smoke.js" --site "$build/site" --native "$native" --tool "$(dirname "$native")/lexipic-content" \
  --out "$build/smoke"
