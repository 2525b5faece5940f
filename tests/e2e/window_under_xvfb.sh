#!/usr/bin/env bash
# The real window (not the headless target) on a virtual display: the demo screen and the game's
# start menu open, draw and save a screenshot.
set -euo pipefail
exe="$1"; root="$2"
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
for assets in "$root/tests/fixtures/demo" "$root/assets"; do
  shot="$tmp/shot.png"
  # A busy machine can be slow to bring up the virtual display: one more try before failing. A
  # sanitizer's report fails at once, so that the second try cannot hide it.
  for attempt in 1 2; do
    rm -f "$shot"
    status=0
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$exe" --assets "$assets" --frames 90 --data-dir "$tmp/data" --screenshot "$shot" 2>"$tmp/log" || status=$?
    if grep -qE 'Sanitizer|runtime error:' "$tmp/log"; then echo "sanitizer report on $assets:"; cat "$tmp/log"; exit 1; fi
    [ "$status" = 0 ] && break
    echo "attempt $attempt failed (exit $status):"; tail -5 "$tmp/log"
  done
  [ "$status" = 0 ] || { echo "the game failed on $assets twice"; exit 1; }
  size=$(stat -c %s "$shot" 2>/dev/null || echo 0)
  # A drawn 540x960 screen compresses to tens of kilobytes; a blank one to a few hundred bytes.
  if [ "$size" -lt 20000 ]; then echo "screenshot of $assets looks blank ($size bytes)"; cat "$tmp/log"; exit 1; fi
  rm -f "$shot"
done
# Width and height of a PNG file, from its header.
pngsize() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
window() {  # SCREEN ARGS...: runs the game's start menu in a window, screenshot in $tmp/w.png
  local screen=$1; shift
  for attempt in 1 2; do
    rm -f "$tmp/w.png"
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${screen}x24" \
      "$exe" --assets "$root/assets" --frames 30 --data-dir "$tmp/place" --screenshot "$tmp/w.png" "$@" 2>"$tmp/log" && return 0
    echo "attempt $attempt failed:"; tail -5 "$tmp/log"
  done
  return 1
}
# A portrait size taller than the screen opens at the screen's height, its shape kept.
window 1024x768 --size 1080x1920
read -r w h < <(pngsize "$tmp/w.png")
if [ "$h" -gt 768 ] || [ "$w" -gt 1024 ] || [ $((w * 16)) -lt $((h * 9 - 32)) ]; then
  echo "a 1080x1920 window on a 1024x768 screen came out ${w}x${h}"; exit 1
fi
# The size the player left it at comes back when none is asked for.
rm -rf "$tmp/place"
window 1280x1024 --size 450x800
window 1280x1024
read -r w h < <(pngsize "$tmp/w.png")
[ "$w" = 450 ] && [ "$h" = 800 ] || { echo "the remembered 450x800 window came back as ${w}x${h}"; exit 1; }
echo "window screenshots drawn"
