#!/usr/bin/env bash
# The browser build's figures (tests/web/bench.js): download sizes, time to the interactive start
# menu in headless Chromium on loopback, frames per second on the board. Builds the site first when
# it is missing; ARGS go to bench.js (--runs N, --seconds S, --size WxH, --scale N).
# The native build's counterparts: build/bench_cold_start and build/bench_board.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${LEXIPIC_WEB_BUILD_DIR:-$root/build-web}"
[ -f "$build/site/lexipic.wasm" ] || "$root/tools/web/build.sh"
[ -d "$root/tests/web/node_modules/playwright-core" ] || (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error >&2)
exec node "$root/tests/web/bench.js" --site "$build/site" "$@"
