#!/usr/bin/env bash
# Shared set-up for ./play and ./test: install missing Debian packages, configure and build.
# Usage: tools/setup.sh [target...]   (prints nothing when everything is already in place)
#        tools/setup.sh --packages    (the Debian packages alone: for the other presets' scripts)
#        tools/setup.sh --install PKG...  (those Debian packages alone, the same way: the web build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${LEXIPIC_BUILD_DIR:-$root/build}"

packages=(cmake ninja-build clang g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev nlohmann-json3-dev libutf8proc-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xauth nginx
  dpkg-dev file
  libclang-rt-dev)  # clang's sanitizer and libFuzzer runtimes (only recommended by clang, so named)

[ "${1:-}" = "--install" ] && packages=("${@:2}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sh -c "$cmd" >&2
  elif command -v sudo >/dev/null 2>&1; then
    echo "Installing with sudo: ${missing[*]}" >&2
    sudo sh -c "$cmd" >&2
  else
    echo "Missing packages. Run as root:" >&2
    echo "  $cmd" >&2
    exit 1
  fi
fi

[ "${1:-}" = "--packages" ] || [ "${1:-}" = "--install" ] && exit 0

# Clang: g++ 12 destroys temporaries inside co_await expressions twice (a lambda capture given to a
# wait is freed early), and the game's waiting tasks are written that way.
if [ ! -f "$build/build.ninja" ] || ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt" 2>/dev/null; then
  rm -f "$build/CMakeCache.txt"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >&2
fi
jobs=$(nproc)
cmake --build "$build" -j "$jobs" ${1:+--target "$@"} >&2
