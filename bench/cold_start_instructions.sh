#!/usr/bin/env bash
# Cold start in instructions: the figure bench_cold_start gives in milliseconds, counted by callgrind,
# so that it does not move with the machine's load. The game runs as bench_cold_start runs it
# (headless, every frame drawn, a fresh data folder) for as many frames as it takes to log
# "Game data ready" (that frame drawn too); the peer is bench_trivial_sdl. Worker threads count.
#
#   bench/cold_start_instructions.sh [build-dir]      (LEXIPIC_BINARY overrides the game binary)
#
# Valgrind here cannot read clang's debug sections, so stripped copies are counted.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
game=${LEXIPIC_BINARY:-$build/lexipic}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

frames=0
for n in $(seq 1 60); do
  rm -rf "$work/data"
  if "$game" --headless --draw-every-frame --frames "$n" --data-dir "$work/data" 2>&1 | grep -q "Game data ready"; then
    frames=$n
    break
  fi
done
[ "$frames" -gt 0 ] || { echo "the game never logged \"Game data ready\" within 60 frames" >&2; exit 1; }

strip --strip-debug -o "$work/game" "$game"
strip --strip-debug -o "$work/peer" "$build/bench_trivial_sdl"
count() { valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" 2>&1 | sed -n 's/.*refs: *//p' | tr -d ,; }
rm -rf "$work/data"
g=$(count "$work/game" --headless --draw-every-frame --frames "$frames" --data-dir "$work/data")
p=$(count "$work/peer")
echo "game to an interactive start menu ($frames frames): $g instructions"
echo "trivial SDL2 program:                     $p instructions"
awk -v g="$g" -v p="$p" 'BEGIN { printf "ratio %.1f\n", g / p }'
