#include "engine/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"

namespace eng {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool sizeAllowed(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h * 4 <= kMaxPictureBytes;
}

void initImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

std::shared_ptr<Texture> decodePng(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        setError(error, "picture data is empty");
        return nullptr;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        setError(error, "picture data is too large");
        return nullptr;
    }
    const bool isPng = size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
    if (isPng) {
        // IHDR is always the first chunk: length(4) "IHDR"(4) width(4) height(4).
        if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) {
            setError(error, "PNG data is truncated or has no header");
            return nullptr;
        }
        uint32_t w = readBigEndian32(data + 16), h = readBigEndian32(data + 20);
        if (!sizeAllowed(w, h)) {
            setError(error, "PNG picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is refused");
            return nullptr;
        }
    }
    initImageLibrary();
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        setError(error, std::string("cannot read picture data: ") + SDL_GetError());
        return nullptr;
    }
    SurfacePtr surface(IMG_Load_RW(rw, 1));
    if (!surface) {
        setError(error, std::string("cannot decode picture: ") + IMG_GetError());
        return nullptr;
    }
    if (!sizeAllowed(surface->w, surface->h)) {
        setError(error, "picture of " + std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                            " pixels is refused");
        return nullptr;
    }
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) {
            setError(error, std::string("cannot convert picture: ") + SDL_GetError());
            return nullptr;
        }
        surface = std::move(converted);
    }
    auto texture = Texture::create(surface->w, surface->h);
    const int w = surface->w, h = surface->h;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (SDL_MUSTLOCK(surface.get())) SDL_LockSurface(surface.get());
    const auto* src = static_cast<const uint8_t*>(surface->pixels);
    uint8_t* dst = texture->mutableData();
    // The file's first row is the top; the texture's first row is the bottom.
    for (int y = 0; y < h; ++y) std::memcpy(dst + (h - 1 - y) * rowBytes, src + y * surface->pitch, rowBytes);
    if (SDL_MUSTLOCK(surface.get())) SDL_UnlockSurface(surface.get());
    texture->apply();
    return texture;
}

std::shared_ptr<Texture> decodePng(const HttpRequest& request, std::string* error) {
    if (!request.succeeded()) {
        setError(error, request.isDone() ? "request failed: " + request.error() : std::string("request not finished"));
        return nullptr;
    }
    return decodePng(request.data(), error);
}

std::shared_ptr<Texture> loadPngFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        setError(error, "cannot open picture file " + path);
        return nullptr;
    }
    std::streamoff length = in.tellg();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxPictureBytes) {
        setError(error, "picture file " + path + " is unreadable or too large");
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), length)) {
        setError(error, "cannot read picture file " + path);
        return nullptr;
    }
    std::string why;
    auto texture = decodePng(bytes, &why);
    if (!texture) {
        setError(error, path + ": " + why);
        return nullptr;
    }
    size_t slash = path.find_last_of("/\\");
    texture->setName(slash == std::string::npos ? path : path.substr(slash + 1));
    return texture;
}

namespace {

void putBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBigEndian32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    putBigEndian32(out, static_cast<uint32_t>(crc));
}

// One strip of rows filtered and deflated on its own: a raw deflate stream that ends byte-aligned
// (sync flush) so strips can be joined, or finished when it is the last one.
struct Strip {
    int firstRow = 0, rows = 0;
    bool last = false;
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t filteredSize = 0;
    bool ok = false;
};

// Rows of the file run top to bottom, texture rows bottom to top. Each file row is written as the
// "up" filter (difference to the row above; the first row of the file has none above and is written
// unfiltered): it keeps flat UI and smooth pictures small and costs one subtraction per byte.
void compressStrip(const Texture& texture, bool rgb, int level, Strip& strip) {
    const int w = texture.width(), h = texture.height();
    const size_t channels = rgb ? 3 : 4;
    const size_t rowBytes = static_cast<size_t>(w) * channels;
    const size_t srcStride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> filtered(static_cast<size_t>(strip.rows) * (rowBytes + 1));
    std::vector<uint8_t> current(rowBytes), previous(rowBytes);
    auto fileRow = [&](int fileY, uint8_t* out) {
        const uint8_t* src = texture.data() + static_cast<size_t>(h - 1 - fileY) * srcStride;
        if (!rgb) {
            std::memcpy(out, src, rowBytes);
            return;
        }
        for (int x = 0; x < w; ++x, src += 4, out += 3) {
            out[0] = src[0];
            out[1] = src[1];
            out[2] = src[2];
        }
    };
    if (strip.firstRow > 0) fileRow(strip.firstRow - 1, previous.data());
    for (int r = 0; r < strip.rows; ++r) {
        const int fileY = strip.firstRow + r;
        fileRow(fileY, current.data());
        uint8_t* out = &filtered[static_cast<size_t>(r) * (rowBytes + 1)];
        if (fileY == 0) {
            out[0] = 0;  // none
            std::memcpy(out + 1, current.data(), rowBytes);
        } else {
            out[0] = 2;  // up
            for (size_t i = 0; i < rowBytes; ++i) out[1 + i] = static_cast<uint8_t>(current[i] - previous[i]);
        }
        std::swap(current, previous);
    }
    strip.filteredSize = filtered.size();
    strip.adler = adler32(1L, filtered.data(), static_cast<uInt>(filtered.size()));

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const int flush = strip.last ? Z_FINISH : Z_SYNC_FLUSH;
    strip.deflated.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    for (;;) {
        z.next_out = strip.deflated.data() + z.total_out;
        z.avail_out = static_cast<uInt>(strip.deflated.size() - z.total_out);
        int rc = deflate(&z, flush);
        const bool done = strip.last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0 && z.avail_out > 0);
        if (done) {
            strip.ok = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        strip.deflated.resize(strip.deflated.size() * 2);  // the bound was not enough: give it more room
    }
    strip.deflated.resize(std::min<size_t>(z.total_out, strip.deflated.size()));
    deflateEnd(&z);
}

}  // namespace

std::vector<uint8_t> encodePng(const Texture& texture, int level, std::string* error) {
    if (texture.empty()) {
        setError(error, "cannot encode an empty texture");
        return {};
    }
    const int w = texture.width(), h = texture.height();
    const uint8_t* px = texture.data();
    bool opaque = true;
    for (size_t i = 3, n = texture.byteSize(); i < n && opaque; i += 4) opaque = px[i] == 255;
    level = std::clamp(level, 0, 9);

    // Big pictures (screenshots) are compressed in strips on several threads: zlib alone manages
    // ~80 MB/s here, too slow for a 1080x1920 frame. Each strip starts with an empty window, which
    // costs a few hundred bytes per strip.
    const size_t rawBytes = static_cast<size_t>(w) * h * (opaque ? 3 : 4);
    constexpr size_t kBytesPerStrip = size_t{512} << 10;
    const int hardware = std::max(1u, std::thread::hardware_concurrency());
    const int strips = std::clamp(static_cast<int>(rawBytes / kBytesPerStrip), 1, std::min({hardware, 8, h}));
    std::vector<Strip> parts(strips);
    for (int i = 0; i < strips; ++i) {
        parts[i].firstRow = static_cast<int>(static_cast<int64_t>(h) * i / strips);
        parts[i].rows = static_cast<int>(static_cast<int64_t>(h) * (i + 1) / strips) - parts[i].firstRow;
        parts[i].last = i == strips - 1;
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < strips; ++i)
        workers.emplace_back([&, i] { compressStrip(texture, opaque, level, parts[i]); });
    compressStrip(texture, opaque, level, parts[0]);
    for (auto& t : workers) t.join();

    std::vector<uint8_t> idat;
    size_t total = 2 + 4;
    for (const auto& p : parts) {
        if (!p.ok) {
            setError(error, "PNG encoding failed: the compressor refused the data");
            return {};
        }
        total += p.deflated.size();
    }
    idat.reserve(total);
    idat.push_back(0x78);  // zlib header: deflate, 32 KB window
    idat.push_back(0x01);  // fastest; (0x78 * 256 + 0x01) % 31 == 0
    uLong adler = 1;
    for (const auto& p : parts) {
        idat.insert(idat.end(), p.deflated.begin(), p.deflated.end());
        adler = adler32_combine(adler, p.adler, static_cast<z_off_t>(p.filteredSize));
    }
    putBigEndian32(idat, static_cast<uint32_t>(adler));

    std::vector<uint8_t> out;
    out.reserve(idat.size() + 64);
    out.insert(out.end(), kPngSignature, kPngSignature + 8);
    uint8_t ihdr[13];
    for (int k = 0; k < 4; ++k) {
        ihdr[k] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (24 - 8 * k));
        ihdr[4 + k] = static_cast<uint8_t>(static_cast<uint32_t>(h) >> (24 - 8 * k));
    }
    ihdr[8] = 8;                // bits per channel
    ihdr[9] = opaque ? 2 : 6;   // truecolour, or truecolour with alpha
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
    putChunk(out, "IHDR", ihdr, sizeof ihdr);
    putChunk(out, "IDAT", idat.data(), idat.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

bool savePngFile(const std::string& path, const Texture& texture, int level, std::string* error) {
    std::string why;
    std::vector<uint8_t> bytes = encodePng(texture, level, &why);
    if (bytes.empty()) {
        why = "cannot save " + path + ": " + why;
        log::error(why);
        setError(error, why);
        return false;
    }
    return files::writeAtomic(path, bytes, error);
}

}  // namespace eng
