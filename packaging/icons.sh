#!/usr/bin/env bash
# Renders the application icon (packaging/icon.svg) at the sizes desktops look for, into
# packaging/icons/<size>x<size>/lexipic.png. Needs Debian's librsvg2-bin; the output is committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for s in 16 32 48 64 128 256 512; do
  mkdir -p "$here/icons/${s}x${s}"
  rsvg-convert -w "$s" -h "$s" "$here/icon.svg" -o "$here/icons/${s}x${s}/lexipic.png"
done
