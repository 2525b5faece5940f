// PNG pictures to and from textures.
//
// Decoding goes through SDL2_image (so other formats it recognises, such as JPEG, decode too).
// Encoding is our own small writer over zlib at a low level (the default level costs ~7x the time for
// files only ~18% smaller): rows use the "up" filter, and big pictures are deflated in strips on
// several threads and joined into one stream, because one zlib thread manages only ~80 MB/s and a
// 1080x1920 screenshot must encode in well under 40 ms. Both are safe on worker threads (no shared
// state). Bad input never crashes: the functions return nothing and, when `error` is given, a
// sentence saying what was wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

class HttpRequest;

// Pictures wider or taller than this, or with more pixels than `kMaxPictureBytes / 4`, are refused
// before decoding: a hostile file cannot make the game allocate gigabytes.
constexpr int kMaxPictureSide = 16384;
constexpr size_t kMaxPictureBytes = size_t{256} << 20;

// Decodes a whole file held in memory. Returns nullptr (and the reason in `*error`) on empty,
// truncated, garbage or oversized input. The texture is named "" and has version 1, ready to draw.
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
