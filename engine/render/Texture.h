// RGBA8 pictures held on the CPU.
//
// Pixel coordinates: (0, 0) is the BOTTOM-LEFT pixel, x grows to the right and y grows upwards, the
// same way as the UI and world spaces. Rows are stored bottom row first, so the bulk accessors
// (`getPixels`, `setPixels`, `data`) run "row by row from the bottom". PNG files and the screen are
// stored top row first; the PNG codec, the renderer's upload and `Renderer::capture` flip rows for
// you, so nobody else ever has to.
//
// Ownership: textures are shared (`std::shared_ptr<Texture>`); the renderer keeps its GPU copy keyed
// by `id()` and drops it once the texture is gone.
//
// Threads: a texture has no shared state with other textures, so worker threads may fill separate
// textures at once, and several threads may read one texture through the const accessors while
// nobody writes it. Hand a texture back to the main thread before it is drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// One pixel as stored: 8 bits per channel, straight (not premultiplied) alpha, memory order r g b a.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
    static Rgba8 from(const Color& c) {
        return {Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a)};
    }
    constexpr Color toColor() const { return Color::bytes(r, g, b, a); }
};

// Integer rectangle in texture pixels, (x, y) its bottom-left pixel. Empty when w or h is 0.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr bool operator==(const PixelRect&) const = default;
    // Smallest rectangle holding both (an empty operand is ignored).
    PixelRect united(const PixelRect& o) const;
    // The part of this rectangle inside `o` (empty when they do not meet).
    PixelRect intersected(const PixelRect& o) const;
};

enum class ScaleFilter {
    Nearest,   // each result pixel takes the source pixel under its centre
    Bilinear,  // interpolated; shrinking by more than 2x averages boxes first, so small copies do not alias
};

namespace detail {
// Pixel storage of textures. Big blocks are recycled instead of going back to the system at once:
// pictures of one size come and go level after level, and a fresh block costs a page fault per 4 KB
// (a quarter of a millisecond per 512x512 picture). Thread-safe; keeps at most 4 MB.
void* acquirePixelBlock(size_t bytes);
void releasePixelBlock(void* block, size_t bytes) noexcept;
template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(acquirePixelBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { releasePixelBlock(p, n * sizeof(T)); }
    // Growing without a value leaves the new bytes as they are (Texture::resizeForOverwrite); every
    // other fill passes its value explicitly.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const { return true; }
};
}  // namespace detail

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // A texture of `width` x `height` pixels, all transparent black (0, 0, 0, 0). Negative sizes are 0.
    explicit Texture(int width = 0, int height = 0, std::string name = {});
    static std::shared_ptr<Texture> create(int width, int height, std::string name = {});

    // Textures are shared, never copied by accident: `clone` makes an independent copy with its own id.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    std::shared_ptr<Texture> clone() const;

    // Unique for the life of the process (never reused), so caches can key on it safely.
    uint64_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    PixelRect bounds() const { return {0, 0, width_, height_}; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Single pixels. Reads outside the texture clamp to the nearest edge pixel (an empty texture reads
    // transparent black); writes outside are ignored.
    Color getPixel(int x, int y) const;
    void setPixel(int x, int y, const Color& c);
    Rgba8 getPixel32(int x, int y) const;
    void setPixel32(int x, int y, Rgba8 c);

    // Whole texture, row by row from the bottom (index y * width + x).
    std::vector<Color> getPixels() const;
    std::vector<Rgba8> getPixels32() const;
    // `pixels` must hold width * height entries; a wrong count is refused with a logged error.
    void setPixels(std::span<const Color> pixels);
    void setPixels32(std::span<const Rgba8> pixels);

    // A block of `w` x `h` pixels with its bottom-left pixel at (x, y), row by row from the bottom.
    // The block is clipped to the texture: pixels outside read as transparent black, writes outside
    // are dropped, so a brush hanging over an edge is safe.
    std::vector<Color> getPixels(int x, int y, int w, int h) const;
    void setPixels(int x, int y, int w, int h, std::span<const Color> pixels);

    void fill(const Color& c);

    // Raw storage: width * height * 4 bytes, r g b a, bottom row first. Taking the writable pointer
    // counts as a change of the whole texture (see `changedSince`).
    const uint8_t* data() const { return pixels_.data(); }
    uint8_t* mutableData();
    // The same, counting only `willChange` as changed: the caller promises to write nothing else.
    uint8_t* mutableData(const PixelRect& willChange);
    size_t byteSize() const { return pixels_.size(); }

    // Reinitialises to `width` x `height` transparent black pixels (the old content is dropped).
    void resize(int width, int height);
    // The same, leaving the pixels unspecified: for a caller that writes every one of them next
    // (clearing a big picture first costs as much as writing it).
    void resizeForOverwrite(int width, int height);
    // Exchanges size and pixels with `other` without copying them; ids and names stay. Both count as
    // wholly changed, as after a resize.
    void swapPixels(Texture& other);

    // Marks the CPU pixels as the ones to show: bumps `version()`, so the renderer and materials
    // rebuild what they made from this texture. Changes without `apply()` are not shown.
    void apply();
    uint64_t version() const { return version_; }

    // The pixels that may differ between version `seen` and the current version: the region written
    // by the last `apply()` when `seen` is the version just before it, else the whole texture.
    // Lets the renderer re-upload only a scratched block.
    PixelRect changedSince(uint64_t seen) const;

    // A new texture of `width` x `height` holding this picture (or the `region` of it) resampled.
    std::shared_ptr<Texture> scaledCopy(int width, int height, ScaleFilter filter = ScaleFilter::Bilinear) const;
    std::shared_ptr<Texture> scaledCopy(const PixelRect& region, int width, int height,
                                        ScaleFilter filter = ScaleFilter::Bilinear) const;
    // A new texture holding the `region` (clipped to the texture) unchanged.
    std::shared_ptr<Texture> copyRegion(const PixelRect& region) const;

private:
    void touch(const PixelRect& r);

    uint64_t id_;
    int width_ = 0, height_ = 0;
    std::string name_;
    std::vector<uint8_t, detail::PixelAllocator<uint8_t>> pixels_;
    uint64_t version_ = 1;
    PixelRect pending_;       // written since the last apply()
    PixelRect lastApplied_;   // what the last apply() published
};

// Resamples `src` (a region `srcW` x `srcH` of RGBA8 rows, `srcStride` bytes apart) into `dst`
// (`dstW` x `dstH`, rows `dstStride` bytes apart). Bilinear weights colours by alpha, so transparent
// pixels do not darken the edges of shapes. Pure function; safe on any thread.
void resampleRgba(const uint8_t* src, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW, int dstH,
                  size_t dstStride, ScaleFilter filter);
// Only the `window` (result pixels) of the same `dstW` x `dstH` result, written to `out` (the window's
// first pixel, rows `outStride` apart): the same values a full resample gives there. False, with
// nothing written, when the filter needs the whole picture (bilinear shrinking by more than 2x).
bool resampleRgbaWindow(const uint8_t* src, int srcW, int srcH, size_t srcStride, int dstW, int dstH,
                        const PixelRect& window, uint8_t* out, size_t outStride, ScaleFilter filter);

// The alpha channel alone of what resampleRgba and resampleRgbaWindow give for the same arguments,
// one byte a pixel (rows `dstStride` / `outStride` bytes apart): for pictures of one colour, where
// only the alpha differs from pixel to pixel. Pure functions; safe on any thread.
void resampleAlpha(const uint8_t* src, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW, int dstH,
                   size_t dstStride, ScaleFilter filter);
bool resampleAlphaWindow(const uint8_t* src, int srcW, int srcH, size_t srcStride, int dstW, int dstH,
                         const PixelRect& window, uint8_t* out, size_t outStride, ScaleFilter filter);

}  // namespace eng
