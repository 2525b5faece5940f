#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a temporary root and starts the
# installed game headless: it must run on the assets installed beside it, not on the source tree's.
# Usage: installed_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build"
cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/lexipic_*_amd64.deb)
dpkg-deb --field "$deb" Depends | grep -q libsdl2-2.0-0 || { echo "FAIL: the package does not depend on SDL2"; exit 1; }
dpkg -x "$deb" "$work/root"
for f in usr/bin/lexipic usr/share/applications/lexipic.desktop usr/share/icons/hicolor/256x256/apps/lexipic.png \
         usr/share/man/man6/lexipic.6 usr/share/lexipic/assets/Scenes/scene0.json; do
  [ -e "$work/root/$f" ] || { echo "FAIL: $f is not in the package"; exit 1; }
done
run() { SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/root/usr/bin/lexipic" --headless --frames 60 \
          --data-dir "$work/data" --screenshot "$work/shot.png" 2>"$work/err.log"; }
run || { cat "$work/err.log"; echo "FAIL: the installed game did not start"; exit 1; }
[ -s "$work/shot.png" ] || { echo "FAIL: no screenshot"; exit 1; }
# Without its installed start scene the installed game must fail: proof that it reads the installed assets.
mv "$work/root/usr/share/lexipic/assets/Scenes/scene0.json" "$work/scene0.json"
if run; then echo "FAIL: the installed game ran without its installed assets"; exit 1; fi
echo "1 passed, 0 failed"
