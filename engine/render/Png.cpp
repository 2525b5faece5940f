#include "engine/render/Png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spng.h>

#include <cstring>
#include <fstream>
#include <mutex>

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

std::vector<uint8_t> encodePng(const Texture& texture, int level, std::string* error) {
    if (texture.empty()) {
        setError(error, "cannot encode an empty texture");
        return {};
    }
    const int w = texture.width(), h = texture.height();
    const uint8_t* px = texture.data();
    bool opaque = true;
    for (size_t i = 3, n = texture.byteSize(); i < n && opaque; i += 4) opaque = px[i] == 255;

    struct CtxDeleter {
        void operator()(spng_ctx* c) const { spng_ctx_free(c); }
    };
    std::unique_ptr<spng_ctx, CtxDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        setError(error, "cannot create the PNG encoder");
        return {};
    }
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, std::clamp(level, 0, 9));
    // Trying all five row filters costs more than it saves at low zlib levels; Paeth alone compresses
    // photos and flat UI alike well.
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_PAETH);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(w);
    ihdr.height = static_cast<uint32_t>(h);
    ihdr.bit_depth = 8;
    ihdr.color_type = opaque ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0)
        rc = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    const size_t srcRow = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> row(opaque ? static_cast<size_t>(w) * 3 : 0);
    // File rows run top to bottom, texture rows bottom to top.
    for (int y = h - 1; rc == 0 && y >= 0; --y) {
        const uint8_t* src = px + y * srcRow;
        if (opaque) {
            uint8_t* d = row.data();
            for (int x = 0; x < w; ++x, src += 4, d += 3) {
                d[0] = src[0];
                d[1] = src[1];
                d[2] = src[2];
            }
            rc = spng_encode_row(ctx.get(), row.data(), row.size());
        } else {
            rc = spng_encode_row(ctx.get(), src, srcRow);
        }
    }
    if (rc != SPNG_EOI) {
        setError(error, std::string("PNG encoding failed: ") + spng_strerror(rc));
        return {};
    }
    size_t length = 0;
    int bufferError = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &length, &bufferError);
    if (!buffer) {
        setError(error, std::string("PNG encoding failed: ") + spng_strerror(bufferError));
        return {};
    }
    std::vector<uint8_t> out(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
    std::free(buffer);
    return out;
}

}  // namespace eng
