#!/usr/bin/env bash
# Serves the browser build (build-web/site/, made by tools/web/build.sh) on this machine only.
# Usage: tools/web/serve.sh [PORT]   (8000; then open http://127.0.0.1:PORT/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
site="${LEXIPIC_WEB_BUILD_DIR:-$root/build-web}/site"
port="${1:-8000}"
[ -f "$site/lexipic.wasm" ] || { echo "No site in $site: run tools/web/build.sh first" >&2; exit 1; }
echo "Serving $site on http://127.0.0.1:$port/" >&2
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
