#include "engine/render/Png.h"

#include <SDL_image.h>

#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <atomic>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/io/Files.h"
#include "engine/io/Http.h"

namespace eng {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::atomic<int> gMaxSide{PictureLimits{}.maxSide};
std::atomic<size_t> gMaxPixels{PictureLimits{}.maxPixels};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Known chunks the game has no use for, skipped unread: text (zTXt and iTXt would be inflated),
// colour profiles and the rest of the ancillary metadata.
constexpr png_byte kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";

// One decode: everything libpng's error jump must not lose lives here, on the heap, reached
// through a pointer that does not change after setjmp.
struct Decode {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    std::string error;
    std::shared_ptr<Texture> texture;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Decode() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* d = static_cast<Decode*>(png_get_io_ptr(png));
    // libpng reads again what it did not get, for ever: a short read must end the decode.
    if (length > d->size - d->at) png_error(png, "the data ends inside a chunk (truncated file)");
    std::memcpy(out, d->data + d->at, length);
    d->at += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decode*>(png_get_error_ptr(png));
    d->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}
// Trouble in a chunk the picture does not need (a bad checksum of an ancillary chunk): it decodes.
void onWarning(png_structp, png_const_charp) {}

bool readPicture(Decode* d, int maxSide, size_t maxPixels);

// The libpng part of a decode. On an error libpng jumps back to the setjmp below; nothing on the
// stack below it is used after that jump, and `d` is not changed after it. The reading itself is a
// function of its own with no cleanup on this frame: the WebAssembly build's setjmp cannot share a
// function with exception handling.
bool decodeInto(Decode* const d, const int maxSide, const size_t maxPixels) {
    if (setjmp(png_jmpbuf(d->png))) return false;
    return readPicture(d, maxSide, maxPixels);
}

[[gnu::noinline]] bool readPicture(Decode* const d, const int maxSide, const size_t maxPixels) {
    png_structp png = d->png;
    png_infop info = d->info;
    png_set_read_fn(png, d, readFromMemory);
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, static_cast<int>(sizeof kSkippedChunks / 5));
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(maxSide) || h > static_cast<png_uint_32>(maxSide) ||
        uint64_t{w} * h > maxPixels) {
        d->error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is refused (at most " +
                   std::to_string(maxPixels) + " pixels)";
        return false;
    }
    // Every colour type becomes 8-bit RGBA: palettes, grey below 8 bits and tRNS expand, 16-bit
    // channels keep their high byte, grey becomes RGB, and opaque pictures get alpha 255.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = size_t{w} * 4;
    if (png_get_rowbytes(png, info) != rowBytes) {
        d->error = "the picture's pixel format cannot be read as RGBA";
        return false;
    }
    d->texture = Texture::create(static_cast<int>(w), static_cast<int>(h));
    uint8_t* pixels = d->texture->mutableData();
    d->rows.resize(h);
    // The file's first row is the top; the texture's first row is the bottom.
    for (png_uint_32 y = 0; y < h; ++y) d->rows[y] = pixels + size_t{h - 1 - y} * rowBytes;
    png_read_image(png, d->rows.data());
    return true;
}

}  // namespace

PictureLimits pictureLimits() { return {gMaxSide.load(), gMaxPixels.load()}; }

void setPictureLimits(PictureLimits limits) {
    gMaxSide = std::max(limits.maxSide, 1);
    gMaxPixels = std::max<size_t>(limits.maxPixels, 1);
}

std::shared_ptr<Texture> decodePng(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        setError(error, "picture data is empty");
        return nullptr;
    }
    if (size < 8 || std::memcmp(data, kPngSignature, 8) != 0) {
        setError(error, "not a PNG picture");
        return nullptr;
    }
    auto d = std::make_unique<Decode>();
    d->data = data;
    d->size = size;
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d.get(), onError, onWarning);
    if (d->png) d->info = png_create_info_struct(d->png);
    if (!d->png || !d->info) {
        setError(error, "cannot start the PNG decoder");
        return nullptr;
    }
    try {
        if (!decodeInto(d.get(), gMaxSide.load(), gMaxPixels.load())) {
            setError(error, "cannot decode PNG: " + d->error);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        setError(error, "cannot decode PNG: out of memory");
        return nullptr;
    }
    std::shared_ptr<Texture> texture = std::move(d->texture);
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
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "cannot open picture file " + path);
        return nullptr;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxPictureFileBytes) {
        setError(error, "picture file " + path + " is too large (" + std::to_string(st.st_size) + " bytes)");
        return nullptr;
    }
    std::string why;
    auto bytes = files::readBytes(path, &why);
    if (!bytes) {
        setError(error, "cannot read picture file " + path + ": " + why);
        return nullptr;
    }
    auto texture = decodePng(*bytes, &why);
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
    const int hardware = Platform::processorCount();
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

std::shared_ptr<Texture> decodeJpeg(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Texture> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return fail("not JPEG data");
    if (size > kMaxPictureFileBytes) return fail("JPEG data is too large");
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_JPG); });
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return fail(std::string("cannot read JPEG data: ") + SDL_GetError());
    SDL_Surface* loaded = IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) return fail(std::string("cannot decode JPEG: ") + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(std::string("cannot convert JPEG: ") + SDL_GetError());
    const PictureLimits limits = pictureLimits();
    const int w = rgba->w, h = rgba->h;
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide ||
        static_cast<size_t>(w) * static_cast<size_t>(h) > limits.maxPixels) {
        SDL_FreeSurface(rgba);
        return fail("JPEG picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is refused");
    }
    auto texture = Texture::create(w, h);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    uint8_t* dst = texture->mutableData();
    // The file's first row is the top; the texture's first row is the bottom.
    for (int y = 0; y < h; ++y) std::memcpy(dst + (h - 1 - y) * rowBytes, src + y * rgba->pitch, rowBytes);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    texture->apply();
    return texture;
}

}  // namespace eng
