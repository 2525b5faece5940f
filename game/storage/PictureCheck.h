// What a picture's bytes are, read from their headers without decoding them: the checks the remote
// storage makes on a server's answer before it keeps it, and on a cached file before it decodes it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest picture the game decodes: a hostile answer cannot make it allocate more than
// maxPixels * 4 bytes (64 MB by default; the sample's pictures are 512x512).
struct PictureLimits {
    int maxSide = 8192;
    uint64_t maxPixels = uint64_t{4096} * 4096;
};

enum class PictureFormat { None, Png, Jpeg };

struct PictureHeader {
    PictureFormat format = PictureFormat::None;
    int width = 0, height = 0;
    std::string problem;  // why the bytes must not be decoded; empty when they may be
    bool ok() const { return problem.empty(); }
};

// PNG: the signature, the header chunk first, every chunk whole with a matching checksum, image data,
// and the end chunk (bytes after it are ignored, as decoders do). This catches a truncated, damaged
// or foreign answer, not a compressed stream that is broken on purpose under valid checksums: that
// one fails when it is decoded. JPEG: the start marker, a frame header before the scan, the end
// marker. Anything else is refused. Then the size is checked against `limits`.
PictureHeader inspectPicture(const uint8_t* data, size_t size, const PictureLimits& limits = {});
inline PictureHeader inspectPicture(const std::vector<uint8_t>& bytes, const PictureLimits& limits = {}) {
    return inspectPicture(bytes.data(), bytes.size(), limits);
}
