// PNG pictures to and from textures.
//
// Decoding is libpng's, from memory, PNG only whatever a file's name claims: a picture of another
// format (a BMP or SVG saved as ".png") is refused by its signature instead of reaching a decoder
// of its own. A short read fails the decode at once (a file cut inside a chunk, a chunk claiming
// more bytes than the file holds), and the size is checked on the header, before any pixel is
// allocated, against `pictureLimits()`. Text, colour-profile and other ancillary chunks the game
// does not use are skipped unread; pixels come out as stored (no gamma correction).
// Encoding is our own small writer over zlib at a low level (the default level costs ~7x the time for
// files only ~18% smaller): rows use the "up" filter, and big pictures are deflated in strips on
// several threads and joined into one stream, because one zlib thread manages only ~80 MB/s and a
// 1080x1920 screenshot must encode in well under 40 ms. Both are safe on worker threads (no shared
// state but the limits). Bad input never crashes: the functions return nothing and, when `error` is
// given, a sentence saying what was wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

class HttpRequest;

// The largest picture decoded. A picture wider or taller than `maxSide`, or of more than
// `maxPixels` pixels, is refused on its header: a hostile file cannot make the game allocate
// gigabytes. A decoded pixel takes 4 bytes, so the default keeps one picture under 16 MB
// (4,000,000 pixels: 2000x2000, or a 1080x1920 screen and more).
struct PictureLimits {
    int maxSide = 16384;
    size_t maxPixels = 4'000'000;
};
PictureLimits pictureLimits();
void setPictureLimits(PictureLimits limits);
// Picture files larger than this are not read at all (a PNG at the pixel limit, stored without
// compression, takes about 16 MB).
constexpr size_t kMaxPictureFileBytes = size_t{64} << 20;

// Decodes a whole JPEG file held in memory (SDL_image's JPEG loader only, never another format),
// within the picture limits; nullptr and the reason in `*error` otherwise. For converting JPEG
// pictures a content server sends; the game itself only reads PNG.
std::shared_ptr<Texture> decodeJpeg(const uint8_t* data, size_t size, std::string* error = nullptr);

// Decodes a whole PNG file held in memory. Returns nullptr (and the reason in `*error`) on empty,
// truncated, garbage, oversized or non-PNG input. The texture is named "" and has version 1, ready
// to draw.
std::shared_ptr<Texture> decodePng(const uint8_t* data, size_t size, std::string* error = nullptr);
inline std::shared_ptr<Texture> decodePng(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    return decodePng(bytes.data(), bytes.size(), error);
}

// Decodes the body of a finished request. nullptr (and the reason in `*error`) when the request is
// not finished, failed, or its bytes are not a picture.
std::shared_ptr<Texture> decodePng(const HttpRequest& request, std::string* error = nullptr);

// Reads and decodes the file at `path`; the texture is named after the file (without folders).
std::shared_ptr<Texture> loadPngFile(const std::string& path, std::string* error = nullptr);

// Encodes `texture` as PNG with zlib `level` 0..9 (clamped). A fully opaque texture is written as
// 8-bit RGB, otherwise as 8-bit RGBA; decoding gives back the same pixels either way. Returns an
// empty vector (and the reason in `*error`) for an empty texture or an encoder failure.
std::vector<uint8_t> encodePng(const Texture& texture, int level = 2, std::string* error = nullptr);

// Encodes `texture` and replaces the file at `path` atomically (files::writeAtomic: the old file stays
// whole on any failure). The folder must exist. False (reason in `*error`, also logged) on failure.
bool savePngFile(const std::string& path, const Texture& texture, int level = 2, std::string* error = nullptr);

}  // namespace eng
