#!/usr/bin/env bash
# Builds the game for browsers into build-web/site/ (index.html, lexipic.js, lexipic.wasm,
# lexipic.data): installs emscripten, downloads the Debian sources of the libraries, builds them
# statically into build-web/prefix/ (once: a later run reuses what is there) and builds the game
# with the `web` preset. Serve the site with tools/web/serve.sh.
#
# Usage: tools/web/build.sh            the whole set-up and the game
#        tools/web/build.sh --libs     stop after the libraries
# LEXIPIC_WEB_BUILD_DIR moves the build folder; LEXIPIC_WEB_JOBS sets the parallel jobs (8 at most).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="${LEXIPIC_WEB_BUILD_DIR:-$root/build-web}"
prefix="$build/prefix"
src="$build/src"
jobs="${LEXIPIC_WEB_JOBS:-$(nproc)}"
((jobs > 8)) && jobs=8
# emscripten's JS optimiser loads Debian's node modules (acorn, terser), which node does not look for.
export NODE_PATH=/usr/share/nodejs

"$root/tools/setup.sh" --install emscripten cmake ninja-build dpkg-dev xz-utils python3 nlohmann-json3-dev

# The libraries' sources come from Debian's source packages: a deb-src entry beside the binary one,
# with the same mirror and keyring.
sources_list=/etc/apt/sources.list.d/lexipic-web-src.sources
if ! apt-get source --print-uris --download-only libsdl2 >/dev/null 2>&1; then
  main=/etc/apt/sources.list.d/debian.sources
  uri=http://deb.debian.org/debian
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  if [ -f "$main" ]; then
    # The first stanza that carries bookworm's main component.
    read -r found_uri found_key < <(awk '
      /^$/ { if (u != "" && s && c) { print u, k; exit } u = ""; k = ""; s = 0; c = 0; next }
      /^URIs:/ { u = $2 } /^Signed-By:/ { k = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") s = 1 }
      /^Components:/ { for (i = 2; i <= NF; i++) if ($i == "main") c = 1 }
      END { if (u != "" && s && c) print u, k }' "$main") || true
    uri=${found_uri:-$uri}
    keyring=${found_key:-$keyring}
  fi
  entry="Types: deb-src
URIs: $uri
Suites: bookworm
Components: main
Signed-By: $keyring"
  cmd="printf '%s\n' '$entry' > $sources_list && apt-get update"
  if [ "$(id -u)" = 0 ]; then sh -c "$cmd" >&2
  elif command -v sudo >/dev/null 2>&1; then sudo sh -c "$cmd" >&2
  else
    echo "The Debian sources are not reachable. Run as root:" >&2
    echo "  $cmd" >&2
    exit 1
  fi
fi

mkdir -p "$src" "$prefix/include" "$prefix/lib"

# Unpacks Debian source package $1 under $src once; prints its folder.
unpack() {
  local name=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$name-[0-9]*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source --download-only "$name" >&2)
    local dsc
    dsc=$(ls "$src"/"${name}"_*.dsc | head -1)
    (cd "$src" && dpkg-source --no-check -x "$dsc" >&2)
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$name-[0-9]*" | head -1)
  fi
  echo "$dir"
}

# Builds a CMake project $2 (source folder) as library $1 into the prefix, once.
cmake_lib() {
  local name=$1 dir=$2
  shift 2
  [ -f "$prefix/.built-$name" ] && return 0
  echo "Building $name for the web" >&2
  rm -rf "$build/lib-$name"
  emcmake cmake -S "$dir" -B "$build/lib-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$build/lib-$name.log" 2>&1 || { tail -40 "$build/lib-$name.log" >&2; exit 1; }
  cmake --build "$build/lib-$name" -j "$jobs" >>"$build/lib-$name.log" 2>&1 || { tail -40 "$build/lib-$name.log" >&2; exit 1; }
  cmake --install "$build/lib-$name" >>"$build/lib-$name.log" 2>&1 || { tail -40 "$build/lib-$name.log" >&2; exit 1; }
  touch "$prefix/.built-$name"
}

if [ ! -f "$prefix/.built-nlohmann-json" ]; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  # Where Debian keeps it: its configuration finds the headers three folders up.
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$prefix/.built-nlohmann-json"
fi

# SDL2's configure checks run the compiler hundreds of times; it is built while the small ones are.
sdl_dir=$(unpack libsdl2)
(cmake_lib sdl2 "$sdl_dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF) &
sdl_job=$!

# Debian's zlib source leaves out the Windows files its CMake project names: its own configure it is.
if [ ! -f "$prefix/.built-zlib" ]; then
  echo "Building zlib for the web" >&2
  zlib_dir=$(unpack zlib)
  rm -rf "$build/lib-zlib"
  cp -r "$zlib_dir" "$build/lib-zlib"
  [ -f "$build/lib-zlib/zconf.h.included" ] && mv "$build/lib-zlib/zconf.h.included" "$build/lib-zlib/zconf.h"
  (cd "$build/lib-zlib" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
    make install) >"$build/lib-zlib.log" 2>&1 || { tail -40 "$build/lib-zlib.log" >&2; exit 1; }
  touch "$prefix/.built-zlib"
fi
cmake_lib png "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" -DSKIP_INSTALL_PROGRAMS=ON
cmake_lib freetype "$(unpack freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
cmake_lib utf8proc "$(unpack utf8proc)" -DUTF8PROC_ENABLE_TESTING=OFF
wait "$sdl_job"

cmake_lib sdl2-image "$(unpack libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=ON \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_lib sdl2-ttf "$(unpack libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmake_lib sdl2-mixer "$(unpack libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_CMD=OFF

[ "${1:-}" = "--libs" ] && exit 0

cd "$root"
cmake --preset web -B "$build" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >&2
cmake --build "$build" -j "$jobs" >&2
echo "The site is in $build/site/ (tools/web/serve.sh serves it)" >&2
