/*
 * Finds a picture's format and size from its raw bytes without decoding pixels, and refuses data
 * that is cut short, damaged or over the given limits. The leading bytes choose the parser, and
 * the size limits are applied to what it returns. PNG data is walked chunk by chunk to the end
 * chunk, with each checksum verified; JPEG data is tested for its end marker and then walked only
 * as far as the frame header. A refusal travels back as a header with its reason in `problem`.
 */
#include "game/storage/PictureCheck.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each byte is widened before the shift, so a high first byte is not shifted into the sign bit of
// an int. The bytes 00 00 01 00 give 256.
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }
uint32_t be16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// Starts from a fresh header, so a refusal drops any size read before the problem was found.
PictureHeader refused(PictureFormat format, std::string why) {
    PictureHeader h;
    h.format = format;
    h.problem = std::move(why);
    return h;
}

PictureHeader inspectPng(const uint8_t* data, size_t size) {
    PictureHeader h;
    h.format = PictureFormat::Png;
    size_t pos = 8;
    bool header = false, imageData = false;
    while (true) {
        // The smallest chunk takes 12 bytes: length, type and checksum, 4 each. `pos` never passes
        // `size`, since the caller has matched 8 bytes and each step is checked first, so the
        // unsigned subtraction cannot wrap.
        if (size - pos < 12) return refused(h.format, "PNG data ends before its end chunk (truncated)");
        const uint32_t length = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        // Compared with the bytes left, not by adding to `pos`, which could overflow: with 20
        // bytes left, a length of up to 8 passes. The upper bound also keeps `length + 4` within
        // zlib's length type below.
        if (length > 0x7fffffffu || size - pos - 12 < length)
            return refused(h.format, "PNG chunk longer than the data left (truncated)");
        const uint32_t stored = be32(data + pos + 8 + length);
        // The checksum covers the type and the data but not the length field, hence the start at
        // `type` and the 4 extra bytes.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length + 4));
        if (crc != stored) return refused(h.format, "PNG chunk checksum does not match (damaged)");
        if (!header) {
            // Requiring 13 data bytes before the reads below guarantees that width and height are
            // there.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return refused(h.format, "PNG data has no header chunk first");
            const uint32_t w = be32(type + 4), hgt = be32(type + 8);
            if (w == 0 || hgt == 0 || w > 0x7fffffffu || hgt > 0x7fffffffu)
                return refused(h.format, "PNG header gives a size of " + std::to_string(w) + "x" + std::to_string(hgt));
            h.width = static_cast<int>(w);
            h.height = static_cast<int>(hgt);
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!imageData) return refused(h.format, "PNG data holds no image data");
            return h;
        }
        // Moves to the next chunk: the 13-byte header chunk at 8 leads to 33.
        pos += 12 + length;
    }
}

// Markers from the JPEG standard: SOFn carry the frame size; RSTn, SOI, TEM stand alone.
PictureHeader inspectJpeg(const uint8_t* data, size_t size) {
    PictureHeader h;
    h.format = PictureFormat::Jpeg;
    // The end marker must be the very last two bytes, so data with anything after it is refused
    // too.
    if (size < 4 || data[size - 2] != 0xFF || data[size - 1] != 0xD9)
        return refused(h.format, "JPEG data has no end marker (truncated)");
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) return refused(h.format, "JPEG data is damaged before its frame header");
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return refused(h.format, "JPEG data has no frame header before its scan");
        // The length counts its own two bytes, so anything under 2 is invalid. A length of 16 at
        // position 2 puts the next marker at 20.
        const uint32_t length = be16(data + pos + 2);
        if (length < 2 || pos + 2 + length > size) return refused(h.format, "JPEG segment longer than the data left");
        // C4, C8 and CC lie in the same range but are not frame headers: they mark Huffman tables,
        // a reserved extension and arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Seven bytes hold the length (2), precision (1), height (2) and width (2), so the
            // reads below stay inside the segment.
            if (length < 7) return refused(h.format, "JPEG frame header is too short");
            h.height = static_cast<int>(be16(data + pos + 5));
            h.width = static_cast<int>(be16(data + pos + 7));
            if (h.width == 0 || h.height == 0)
                return refused(h.format, "JPEG frame gives a size of " + std::to_string(h.width) + "x" + std::to_string(h.height));
            return h;
        }
        pos += 2 + length;
    }
    return refused(h.format, "JPEG data ends before its frame header");
}

}  // namespace

PictureHeader inspectPicture(const uint8_t* data, size_t size, const PictureLimits& limits) {
    PictureHeader h;
    if (!data || size == 0) return refused(PictureFormat::None, "no bytes");
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
        h = inspectPng(data, size);
    else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        h = inspectJpeg(data, size);
    else
        return refused(PictureFormat::None, "not a PNG or JPEG picture");
    if (!h.ok()) return h;
    // Widened before multiplying: a JPEG of 65535x65535 has 4294836225 pixels, more than a 32-bit
    // int holds.
    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    // A side or pixel count equal to its limit passes. Unlike the other refusals, this one keeps
    // the width and height in the result.
    if (h.width > limits.maxSide || h.height > limits.maxSide || pixels > limits.maxPixels)
        h.problem = "picture of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                    " pixels is larger than the game decodes";
    return h;
}
