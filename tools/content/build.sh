#!/usr/bin/env bash
# Rebuilds the sample game's whole content pack into assets/ (or the folder given), offline, from
# the npm packages pinned in package.json (installed into node_modules by `npm ci`) and Debian's
# rsvg-convert, pngquant, sox and fonts-dejavu-core. Identical inputs give identical files.
#
# Usage: tools/content/build.sh [ASSETS_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
assets=$(realpath -m "${1:-$here/../../assets}")
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
font_licence=/usr/share/doc/fonts-dejavu-core/copyright

for tool in node rsvg-convert pngquant sox fc-query; do
  command -v "$tool" >/dev/null || { echo "build: $tool is missing (apt-get install nodejs librsvg2-bin pngquant sox fontconfig)" >&2; exit 1; }
done
[ -f "$font" ] || { echo "build: $font is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
if [ ! -d "$here/node_modules/@twemoji/svg" ] || [ ! -d "$here/node_modules/emojibase-data" ]; then
  echo "build: run 'npm ci' in $here first" >&2
  exit 1
fi

node "$here/scripts/content.mjs" "$assets"
node "$here/scripts/ui.mjs" "$assets"
node "$here/scripts/popups.mjs" "$assets"
rm -rf "$assets/Resources/Sounds"
"$here/scripts/sounds.sh" "$assets/Resources/Sounds"
echo "sounds: $(ls "$assets/Resources/Sounds" | wc -l) files"

mkdir -p "$assets/Resources/Fonts"
cp "$font" "$assets/Resources/Fonts/DejaVuSans-Bold.ttf"
cp "$font_licence" "$assets/Resources/Fonts/LICENSE-DejaVu.txt"
node "$here/scripts/font-coverage.mjs" "$assets/Resources/Fonts/DejaVuSans-Bold.ttf" "$assets/StreamingAssets"/*.json

cp "$here/data/CREDITS.md" "$assets/CREDITS.md"
echo "pack: $(du -sh "$assets/StreamingAssets" "$assets/Resources" | awk '{print $2 " " $1}' | tr '\n' ' ')"
