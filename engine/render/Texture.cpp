/*
 * Stores RGBA pixels with a record of what changed, and scales them. Writers widen pending_,
 * apply() turns it into lastApplied_ and raises version_, and changedSince() tells a reader which
 * region to refresh from the version it last saw. Scaling tries a window pass first: a plain copy,
 * nearest pixel or bilinear. Shrinking by more than half goes through an area average and then
 * bilinear, with a matching alpha-only path. Separately, a mutex-guarded pool keeps released pixel
 * blocks of middling size for reuse.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Atomic so that textures made on different threads get different ids. Only uniqueness matters, so
// the increment needs no memory ordering.
std::atomic<uint64_t> g_nextTextureId{1};

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Visits each result pixel (x, y) of an area average of srcW x srcH into dstW x dstH with the
// whole source pixels it covers, columns [xa, xb) and rows [ya, yb) (never empty).
template <class PerPixel>
void forEachBox(int srcW, int srcH, int dstW, int dstH, PerPixel&& pixel) {
    // Neighbouring boxes share an edge, so when shrinking each source column falls in exactly one
    // box: 10 columns into 4 give the edges 0, 2, 5, 7, 10. The product is taken in 64 bits
    // because index times size can pass the range of int.
    std::vector<int> x0(dstW + 1);
    for (int i = 0; i <= dstW; ++i) x0[i] = static_cast<int>(static_cast<int64_t>(i) * srcW / dstW);
    for (int y = 0; y < dstH; ++y) {
        const int ya = static_cast<int>(static_cast<int64_t>(y) * srcH / dstH);
        // When an axis is not shrunk, two edges can coincide; the minimum of one pixel then
        // repeats a source row. 2 rows into 4 give the edges 0, 0, 1, 1, 2 and use the rows 0, 0,
        // 1, 1.
        const int yb = std::max(ya + 1, static_cast<int>(static_cast<int64_t>(y + 1) * srcH / dstH));
        for (int x = 0; x < dstW; ++x) pixel(x, y, x0[x], std::max(x0[x] + 1, x0[x + 1]), ya, yb);
    }
}

// Area average of `src` into `dstW` x `dstH`, each result pixel averaging the whole source pixels whose
// index range it covers. Colours are weighted by alpha so transparent pixels add no colour.
void boxReduce(const uint8_t* src, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW, int dstH,
               size_t dstStride) {
    forEachBox(srcW, srcH, dstW, dstH, [&](int x, int y, int xa, int xb, int ya, int yb) {
        uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
        for (int sy = ya; sy < yb; ++sy) {
            const uint8_t* p = src + sy * srcStride + static_cast<size_t>(xa) * 4;
            for (int sx = xa; sx < xb; ++sx, p += 4) {
                // Weighting by alpha makes the later division by a restore the plain colour. An
                // opaque red pixel averaged with a transparent one stays red 255, with alpha (255
                // + 1) / 2 = 128.
                r += p[0] * p[3];
                g += p[1] * p[3];
                b += p[2] * p[3];
                a += p[3];
                ++n;
            }
        }
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride + static_cast<size_t>(x) * 4;
        // With no coverage there is no colour to recover, and dividing by a would be a division by
        // zero.
        if (a == 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
        } else {
            out[0] = static_cast<uint8_t>((r + a / 2) / a);
            out[1] = static_cast<uint8_t>((g + a / 2) / a);
            out[2] = static_cast<uint8_t>((b + a / 2) / a);
            out[3] = static_cast<uint8_t>((a + n / 2) / n);
        }
    });
}

// The two source pixels each result pixel of a bilinear resample along one axis interpolates.
struct Tap {
    // Source indices, both within the axis; at the last pixel they are equal.
    int i0, i1;
    uint32_t f;  // weight of i1, 0..256
};
std::vector<Tap> taps(int srcN, int dstN) {
    std::vector<Tap> t(dstN);
    const double scale = static_cast<double>(srcN) / dstN;
    for (int i = 0; i < dstN; ++i) {
        // Pixel centres are lined up, hence the halves, and positions beyond the outer centres are
        // held at the edge. 2 pixels into 4 give the positions 0, 0.25, 0.75 and 1, so the weights
        // f are 0, 64, 192 and 0.
        double s = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(srcN - 1));
        int i0 = static_cast<int>(s);
        uint32_t f = static_cast<uint32_t>((s - i0) * 256 + 0.5);
        // A fraction close to 1 rounds up to 256, as 0.999 does. That is the next pixel at full
        // weight, so the tap moves there.
        if (f >= 256) {
            i0 = std::min(i0 + 1, srcN - 1);
            f = 0;
        }
        t[i] = {i0, std::min(i0 + 1, srcN - 1), f};
    }
    return t;
}

// Integer bilinear with 8-bit weights, done separably: each source row is interpolated across once
// (into premultiplied sums) and reused by every result row that needs it. Colours are weighted by
// alpha, so transparent pixels do not darken the edges of shapes. Computes the `win` part of the
// `dstW` x `dstH` result into `dst` (the window's first pixel, rows `dstStride` apart).
void bilinear(const uint8_t* src, int srcW, int srcH, size_t srcStride, int dstW, int dstH, const PixelRect& win,
              uint8_t* dst, size_t dstStride) {
    // Taps are computed for the full result and only indexed by the window, so a window gets the
    // same pixels as a full resample would.
    const std::vector<Tap> tx = taps(srcW, dstW), ty = taps(srcH, dstH);
    // A source row interpolated across, in one of two forms. Straight (rows without transparency):
    // r, g, b times 256. Premultiplied: r*a, g*a, b*a (each <= 255 * 255 * 256) and a (<= 255 * 256).
    std::vector<int8_t> rowOpaque(srcH, -1);
    // Found on first use and remembered: -1 is unknown, 0 has transparency, 1 is opaque. The AND
    // of the alphas stays 255 only if each one is 255. It looks at the whole row, not just the
    // window's columns, so the form chosen does not depend on the window.
    auto opaqueRow = [&](int row) {
        if (rowOpaque[row] < 0) {
            const uint8_t* line = src + row * srcStride;
            uint8_t all = 255;
            for (int x = 0; x < srcW; ++x) all &= line[x * 4 + 3];
            rowOpaque[row] = all == 255;
        }
        return rowOpaque[row] == 1;
    };
    // The straight form leaves out[3] unwritten; its reader must set alpha to 255 itself.
    auto across = [&](int row, bool straight, uint32_t* out) {
        const uint8_t* line = src + row * srcStride;
        for (int x = win.x; x < win.x + win.w; ++x, out += 4) {
            const uint8_t* p0 = line + tx[x].i0 * 4;
            const uint8_t* p1 = line + tx[x].i1 * 4;
            const uint32_t w0 = 256 - tx[x].f, w1 = tx[x].f;
            if (straight) {
                out[0] = p0[0] * w0 + p1[0] * w1;
                out[1] = p0[1] * w0 + p1[1] * w1;
                out[2] = p0[2] * w0 + p1[2] * w1;
                continue;
            }
            const uint32_t a0 = p0[3] * w0, a1 = p1[3] * w1;
            out[0] = p0[0] * a0 + p1[0] * a1;
            out[1] = p0[1] * a0 + p1[1] * a1;
            out[2] = p0[2] * a0 + p1[2] * a1;
            out[3] = a0 + a1;
        }
    };
    // The form is part of the match, since one source row may be needed straight with the row
    // above it and premultiplied with the row below.
    struct Cached {
        int row = -1;
        bool straight = false;
        std::vector<uint32_t> values;
    };
    Cached cache[2];
    cache[0].values.resize(static_cast<size_t>(win.w) * 4);
    cache[1].values.resize(static_cast<size_t>(win.w) * 4);
    // Returns a cached row or computes it into the slot that is not `keep`. Going down the result,
    // the lower row of one pair is often the upper row of the next, so usually just one row is
    // computed per step.
    auto get = [&](int row, bool straight, const Cached* keep) -> const uint32_t* {
        for (auto& c : cache)
            if (c.row == row && c.straight == straight) return c.values.data();
        Cached& slot = &cache[0] == keep ? cache[1] : cache[0];
        across(row, straight, slot.values.data());
        slot.row = row;
        slot.straight = straight;
        return slot.values.data();
    };
    auto slotOf = [&](const uint32_t* p) { return p == cache[0].values.data() ? &cache[0] : &cache[1]; };
    for (int y = win.y; y < win.y + win.h; ++y) {
        const int i0 = ty[y].i0, i1 = ty[y].i1;
        // Both rows have to be opaque, because the two must be in the same form to be blended.
        const bool straight = opaqueRow(i0) && opaqueRow(i1);
        const uint32_t* h0 = get(i0, straight, nullptr);
        // Passing the slot of h0 keeps the second row from overwriting the first before they are
        // blended.
        const uint32_t* h1 = i1 == i0 ? h0 : get(i1, straight, slotOf(h0));
        const uint32_t fy = ty[y].f, gy = 256 - fy;
        uint8_t* out = dst + static_cast<size_t>(y - win.y) * dstStride;
        if (straight) {
            for (int x = 0; x < win.w; ++x, h0 += 4, h1 += 4, out += 4) {
                // The two passes each scale by 256, so the sum is shifted by 16 after adding half
                // of 65536 to round. Values 100 and 200 with fy = 64 give 25600 * 192 + 51200 * 64
                // = 8192000, which comes out as 125.
                out[0] = static_cast<uint8_t>((h0[0] * gy + h1[0] * fy + 32768) >> 16);
                out[1] = static_cast<uint8_t>((h0[1] * gy + h1[1] * fy + 32768) >> 16);
                out[2] = static_cast<uint8_t>((h0[2] * gy + h1[2] * fy + 32768) >> 16);
                out[3] = 255;
            }
            continue;
        }
        for (int x = 0; x < win.w; ++x, h0 += 4, h1 += 4, out += 4) {
            const uint32_t a = h0[3] * gy + h1[3] * fy;  // <= 255 << 16
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // This fits 32 bits with little to spare: the sum is at most 255 * 255 * 65536 =
            // 4261478400, and a / 2 adds at most 8355840, against a limit of 4294967295. More
            // weight bits would need a wider type.
            out[0] = static_cast<uint8_t>((h0[0] * gy + h1[0] * fy + a / 2) / a);
            out[1] = static_cast<uint8_t>((h0[1] * gy + h1[1] * fy + a / 2) / a);
            out[2] = static_cast<uint8_t>((h0[2] * gy + h1[2] * fy + a / 2) / a);
            out[3] = static_cast<uint8_t>((a + 32768) >> 16);
        }
    }
}

// The alpha channel alone of what boxReduce gives, from pixels `step` bytes apart (alpha at +3
// for RGBA) into one byte a pixel.
void boxReduceAlpha(const uint8_t* src, int step, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW,
                    int dstH, size_t dstStride) {
    // Alpha is the fourth byte of an RGBA pixel, or the only byte when pixels are one byte apart.
    const int at = step == 4 ? 3 : 0;
    forEachBox(srcW, srcH, dstW, dstH, [&](int x, int y, int xa, int xb, int ya, int yb) {
        uint64_t a = 0;
        for (int sy = ya; sy < yb; ++sy) {
            const uint8_t* p = src + sy * srcStride + static_cast<size_t>(xa) * step + at;
            for (int sx = xa; sx < xb; ++sx, p += step) a += *p;
        }
        const uint64_t n = static_cast<uint64_t>(xb - xa) * static_cast<uint64_t>(yb - ya);
        dst[static_cast<size_t>(y) * dstStride + x] = a == 0 ? 0 : static_cast<uint8_t>((a + n / 2) / n);
    });
}

// The alpha channel alone of what `bilinear` gives (the same weights and rounding), from pixels
// `step` bytes apart into one byte a pixel.
void bilinearAlpha(const uint8_t* src, int step, int srcW, int srcH, size_t srcStride, int dstW, int dstH,
                   const PixelRect& win, uint8_t* dst, size_t dstStride) {
    const int at = step == 4 ? 3 : 0;
    const std::vector<Tap> tx = taps(srcW, dstW), ty = taps(srcH, dstH);
    // A source row interpolated across: alpha times 256.
    std::vector<uint32_t> rows[2] = {std::vector<uint32_t>(win.w), std::vector<uint32_t>(win.w)};
    int rowOf[2] = {-1, -1};
    // Byte offsets and weights are worked out once per column, which leaves the loop over a row
    // with plain lookups and multiplications.
    std::vector<int> i0(win.w), i1(win.w);
    std::vector<uint32_t> w0(win.w), w1(win.w);
    for (int x = 0; x < win.w; ++x) {
        const Tap& t = tx[win.x + x];
        i0[x] = t.i0 * step + at;
        i1[x] = t.i1 * step + at;
        w1[x] = t.f;
        w0[x] = 256 - t.f;
    }
    const int n = win.w;
    // Same two-row cache as in `bilinear`, with slots named by index; a keep of -1 protects
    // neither.
    auto get = [&](int row, int keep) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (rowOf[k] == row) return rows[k].data();
        const int k = keep == 0 ? 1 : 0;
        const uint8_t* line = src + row * srcStride;
        uint32_t* __restrict out = rows[k].data();
        const int *__restrict a = i0.data(), *__restrict b = i1.data();
        const uint32_t *__restrict wa = w0.data(), *__restrict wb = w1.data();
        for (int x = 0; x < n; ++x) out[x] = line[a[x]] * wa[x] + line[b[x]] * wb[x];
        rowOf[k] = row;
        return out;
    };
    for (int y = win.y; y < win.y + win.h; ++y) {
        // h0 and h1 may be the same row. That is allowed with __restrict because neither is
        // written through here; `out`, however, must not overlap them.
        const uint32_t* __restrict h0 = get(ty[y].i0, -1);
        const int k0 = rowOf[0] == ty[y].i0 ? 0 : 1;
        const uint32_t* __restrict h1 = ty[y].i1 == ty[y].i0 ? h0 : get(ty[y].i1, k0);
        const uint32_t fy = ty[y].f, gy = 256 - fy;
        uint8_t* __restrict out = dst + static_cast<size_t>(y - win.y) * dstStride;
        for (int x = 0; x < n; ++x) out[x] = static_cast<uint8_t>((h0[x] * gy + h1[x] * fy + 32768) >> 16);
    }
}

// What a scaled copy keeps of each pixel: all four bytes, or the alpha alone in one byte.
enum class Keep { Rgba, Alpha };

// The source pixel (along one axis) whose centre is nearest result pixel `d`'s.
int nearestSource(int d, int srcN, int dstN) {
    // Works on centres in integers: for 10 source pixels and 4 result pixels, (2d + 1) * 10 / 8
    // gives 1, 3, 6, 8.
    return clampInt(static_cast<int>((static_cast<int64_t>(2 * d + 1) * srcN) / (2 * dstN)), 0, srcN - 1);
}

// Writes the part of the scaled result inside `window`, clipped to the result, with `out` as the
// clipped window's first pixel. Returns false, with `out` untouched, only when the shrink needs
// the averaging pass of resampleWhole. Empty sizes or windows count as done.
template <Keep K>
bool resampleWindow(const uint8_t* src, int srcW, int srcH, size_t srcStride, int dstW, int dstH,
                    const PixelRect& window, uint8_t* out, size_t outStride, ScaleFilter filter) {
    constexpr int kOut = K == Keep::Rgba ? 4 : 1;  // bytes a result pixel
    constexpr int kAt = K == Keep::Rgba ? 0 : 3;   // where in a source pixel the kept bytes start
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return true;
    const PixelRect win = window.intersected({0, 0, dstW, dstH});
    if (win.empty()) return true;
    // At equal size each filter would give the source back, so the rows are copied.
    if (srcW == dstW && srcH == dstH) {
        for (int y = 0; y < win.h; ++y) {
            const uint8_t* in = src + (win.y + y) * srcStride + static_cast<size_t>(win.x) * 4 + kAt;
            uint8_t* o = out + y * outStride;
            if constexpr (K == Keep::Rgba) std::memcpy(o, in, static_cast<size_t>(win.w) * 4);
            else for (int x = 0; x < win.w; ++x) o[x] = in[x * 4];
        }
        return true;
    }
    if (filter == ScaleFilter::Nearest) {
        // The column mapping is the same for each row, so it is computed once.
        std::vector<int> sx(win.w);  // byte offsets in a source row
        for (int x = 0; x < win.w; ++x) sx[x] = nearestSource(win.x + x, srcW, dstW) * 4 + kAt;
        for (int y = 0; y < win.h; ++y) {
            const uint8_t* in = src + nearestSource(win.y + y, srcH, dstH) * srcStride;
            uint8_t* o = out + y * outStride;
            for (int x = 0; x < win.w; ++x) std::memcpy(o + x * kOut, in + sx[x], kOut);
        }
        return true;
    }
    // Bilinear reads two pixels per axis and would skip source pixels beyond a 2x shrink. 100 into
    // 50 is still done here, 101 into 50 is not. Nearest has returned by now, so it works at any
    // ratio.
    if (srcW > 2 * dstW || srcH > 2 * dstH) return false;  // needs the box pass over everything
    if constexpr (K == Keep::Rgba) bilinear(src, srcW, srcH, srcStride, dstW, dstH, win, out, outStride);
    else bilinearAlpha(src, 4, srcW, srcH, srcStride, dstW, dstH, win, out, outStride);
    return true;
}

template <Keep K>
void resampleWhole(const uint8_t* src, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW, int dstH,
                   size_t dstStride, ScaleFilter filter) {
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
    const PixelRect all{0, 0, dstW, dstH};
    if (resampleWindow<K>(src, srcW, srcH, srcStride, dstW, dstH, all, dst, dstStride, filter)) return;
    // Shrinking by more than 2x: average boxes down to twice the target first, then interpolate
    // (the boxes never come out at the target's size: that would have been no shrinking at all).
    const int midW = srcW > 2 * dstW ? 2 * dstW : srcW;
    const int midH = srcH > 2 * dstH ? 2 * dstH : srcH;
    constexpr int kOut = K == Keep::Rgba ? 4 : 1;
    const size_t midStride = static_cast<size_t>(midW) * kOut;
    std::vector<uint8_t> mid(midStride * midH);
    if constexpr (K == Keep::Rgba) {
        boxReduce(src, srcW, srcH, srcStride, mid.data(), midW, midH, midStride);
        bilinear(mid.data(), midW, midH, midStride, dstW, dstH, all, dst, dstStride);
    } else {
        boxReduceAlpha(src, 4, srcW, srcH, srcStride, mid.data(), midW, midH, midStride);
        // The averaged alphas are packed one byte a pixel, hence the step of 1 here against 4 for
        // the RGBA source.
        bilinearAlpha(mid.data(), 1, midW, midH, midStride, dstW, dstH, all, dst, dstStride);
    }
}

}  // namespace

namespace detail {

namespace {
// Smaller blocks go straight to the allocator, and the other two limits bound what the pool holds.
// A single block is kept only up to a quarter of the byte limit, which is 1 MiB.
constexpr size_t kRecycleMinBytes = size_t{64} << 10;
constexpr size_t kRecycleMaxBytes = size_t{4} << 20;
constexpr size_t kRecycleMaxBlocks = 16;
struct Recycler {
    std::mutex mutex;
    std::vector<std::pair<size_t, void*>> blocks;  // most recently released last
    size_t bytes = 0;
    // Room for one block over the limit, because a release adds its block before trimming. The
    // vector therefore never has to grow inside releasePixelBlock, which is noexcept and could not
    // let an allocation failure out.
    Recycler() { blocks.reserve(kRecycleMaxBlocks + 1); }
};
// Never destroyed: textures held in statics may be released after every other static is gone.
Recycler& recycler() {
    static Recycler* r = new Recycler;
    return *r;
}
}  // namespace

// Returns memory with unspecified contents; a reused block still holds its old bytes. Only an
// exact size match is reused, with the newest block tried first. If none matches, operator new
// supplies the block and throws on failure.
void* acquirePixelBlock(size_t bytes) {
    if (bytes >= kRecycleMinBytes) {
        Recycler& r = recycler();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (size_t i = r.blocks.size(); i-- > 0;) {
            if (r.blocks[i].first == bytes) {
                void* block = r.blocks[i].second;
                r.blocks.erase(r.blocks.begin() + static_cast<std::ptrdiff_t>(i));
                r.bytes -= bytes;
                return block;
            }
        }
    }
    return ::operator new(bytes);
}

// `bytes` must be the size the block was acquired with, since the pool finds blocks by it.
// Ownership passes to this function, and null is accepted.
void releasePixelBlock(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (bytes >= kRecycleMinBytes && bytes <= kRecycleMaxBytes / 4) {
        Recycler& r = recycler();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.blocks.emplace_back(bytes, block);
        r.bytes += bytes;
        // Oldest first out.
        while (r.bytes > kRecycleMaxBytes || r.blocks.size() > kRecycleMaxBlocks) {
            // The size has to be subtracted before the entry is erased, or the byte total would
            // drift from what the pool holds.
            r.bytes -= r.blocks.front().first;
            ::operator delete(r.blocks.front().second);
            r.blocks.erase(r.blocks.begin());
        }
        return;
    }
    ::operator delete(block);
}

}  // namespace detail

PixelRect PixelRect::united(const PixelRect& o) const {
    // An empty rectangle adds nothing; without these checks its position would stretch the result.
    // Otherwise this is the bounding box: {2, 2, 1, 1} and {10, 5, 1, 1} give {2, 2, 9, 4}.
    if (o.empty()) return *this;
    if (empty()) return o;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rectangles that only touch at an edge share no pixel and give the empty rectangle.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Callers must handle false by scaling the whole image with resampleRgba, which has the averaging
// pass.
bool resampleRgbaWindow(const uint8_t* src, int srcW, int srcH, size_t srcStride, int dstW, int dstH,
                        const PixelRect& window, uint8_t* out, size_t outStride, ScaleFilter filter) {
    return resampleWindow<Keep::Rgba>(src, srcW, srcH, srcStride, dstW, dstH, window, out, outStride, filter);
}

void resampleRgba(const uint8_t* src, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW, int dstH,
                  size_t dstStride, ScaleFilter filter) {
    resampleWhole<Keep::Rgba>(src, srcW, srcH, srcStride, dst, dstW, dstH, dstStride, filter);
}

// `src` is still RGBA at four bytes a pixel; `out` gets one byte a pixel, so its stride counts
// single bytes.
bool resampleAlphaWindow(const uint8_t* src, int srcW, int srcH, size_t srcStride, int dstW, int dstH,
                         const PixelRect& window, uint8_t* out, size_t outStride, ScaleFilter filter) {
    return resampleWindow<Keep::Alpha>(src, srcW, srcH, srcStride, dstW, dstH, window, out, outStride, filter);
}

void resampleAlpha(const uint8_t* src, int srcW, int srcH, size_t srcStride, uint8_t* dst, int dstW, int dstH,
                   size_t dstStride, ScaleFilter filter) {
    resampleWhole<Keep::Alpha>(src, srcW, srcH, srcStride, dst, dstW, dstH, dstStride, filter);
}

// Negative sizes become 0, and pixels start transparent black. The buffer size is computed from
// width_ and height_, so these must stay declared before pixels_.
Texture::Texture(int width, int height, std::string name)
    : id_(g_nextTextureId.fetch_add(1, std::memory_order_relaxed)),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      name_(std::move(name)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

std::shared_ptr<Texture> Texture::create(int width, int height, std::string name) {
    return std::make_shared<Texture>(width, height, std::move(name));
}

// The copy has its own id and its own change record, so a reader treats it as a separate texture.
std::shared_ptr<Texture> Texture::clone() const {
    auto t = create(width_, height_, name_);
    t->pixels_ = pixels_;
    return t;
}

// Clipping keeps pending_ inside the texture whatever a caller passes. The regions merge into one
// bounding box, so two distant changes also mark what lies between them.
void Texture::touch(const PixelRect& r) { pending_ = pending_.united(r.intersected(bounds())); }

Color Texture::getPixel(int x, int y) const { return getPixel32(x, y).toColor(); }

void Texture::setPixel(int x, int y, const Color& c) { setPixel32(x, y, Rgba8::from(c)); }

Rgba8 Texture::getPixel32(int x, int y) const {
    // Reads outside the texture take the nearest edge pixel, while setPixel32 ignores writes
    // there. An empty texture has no edge pixel, so it has to be ruled out before clamping.
    if (empty()) return {};
    x = clampInt(x, 0, width_ - 1);
    y = clampInt(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::setPixel32(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    touch({x, y, 1, 1});
}

std::vector<Color> Texture::getPixels() const { return getPixels(0, 0, width_, height_); }

std::vector<Rgba8> Texture::getPixels32() const {
    std::vector<Rgba8> out(static_cast<size_t>(width_) * height_);
    // A byte copy works because Rgba8 is laid out as r, g, b, a, like the stored pixels.
    if (!out.empty()) std::memcpy(out.data(), pixels_.data(), pixels_.size());
    return out;
}

void Texture::setPixels(std::span<const Color> pixels) {
    // A wrong count is logged and leaves the texture as it was.
    if (pixels.size() != static_cast<size_t>(width_) * height_) {
        log::error("Texture '" + name_ + "': setPixels got " + std::to_string(pixels.size()) + " pixels for " +
                   std::to_string(width_) + "x" + std::to_string(height_));
        return;
    }
    setPixels(0, 0, width_, height_, pixels);
}

void Texture::setPixels32(std::span<const Rgba8> pixels) {
    if (pixels.size() != static_cast<size_t>(width_) * height_) {
        log::error("Texture '" + name_ + "': setPixels32 got " + std::to_string(pixels.size()) + " pixels for " +
                   std::to_string(width_) + "x" + std::to_string(height_));
        return;
    }
    if (!pixels.empty()) std::memcpy(pixels_.data(), pixels.data(), pixels_.size());
    touch(bounds());
}

std::vector<Color> Texture::getPixels(int x, int y, int w, int h) const {
    w = std::max(0, w);
    h = std::max(0, h);
    // Parts of the block outside the texture stay clear, so the result has w * h entries even when
    // the block hangs over an edge.
    std::vector<Color> out(static_cast<size_t>(w) * h, Color::clear());
    PixelRect inside = PixelRect{x, y, w, h}.intersected(bounds());
    for (int yy = inside.y; yy < inside.y + inside.h; ++yy) {
        const uint8_t* p = &pixels_[(static_cast<size_t>(yy) * width_ + inside.x) * 4];
        // Indices into the block are relative to its own corner: with x = -2 the first column
        // inside the texture is column 2 of the block.
        Color* o = &out[static_cast<size_t>(yy - y) * w + (inside.x - x)];
        for (int xx = 0; xx < inside.w; ++xx, p += 4) o[xx] = Color::bytes(p[0], p[1], p[2], p[3]);
    }
    return out;
}

void Texture::setPixels(int x, int y, int w, int h, std::span<const Color> pixels) {
    if (w <= 0 || h <= 0) return;
    if (pixels.size() != static_cast<size_t>(w) * h) {
        log::error("Texture '" + name_ + "': setPixels block of " + std::to_string(w) + "x" + std::to_string(h) +
                   " got " + std::to_string(pixels.size()) + " pixels");
        return;
    }
    // Only the part inside the texture is written; the rest of the block is skipped, and the input
    // index still counts by the full width w.
    PixelRect inside = PixelRect{x, y, w, h}.intersected(bounds());
    for (int yy = inside.y; yy < inside.y + inside.h; ++yy) {
        uint8_t* p = &pixels_[(static_cast<size_t>(yy) * width_ + inside.x) * 4];
        const Color* in = &pixels[static_cast<size_t>(yy - y) * w + (inside.x - x)];
        for (int xx = 0; xx < inside.w; ++xx, p += 4) {
            p[0] = Color::toByte(in[xx].r);
            p[1] = Color::toByte(in[xx].g);
            p[2] = Color::toByte(in[xx].b);
            p[3] = Color::toByte(in[xx].a);
        }
    }
    touch(inside);
}

void Texture::fill(const Color& c) {
    Rgba8 v = Rgba8::from(c);
    uint32_t word;
    // Copying the bytes keeps r, g, b, a in memory order whatever the machine's byte order, which
    // shifting them into a word would not.
    std::memcpy(&word, &v, 4);
    uint32_t* p = reinterpret_cast<uint32_t*>(pixels_.data());
    std::fill(p, p + static_cast<size_t>(width_) * height_, word);
    touch(bounds());
}

// The whole texture is marked changed before the caller writes, so call apply() after the writes.
// A resize or swapPixels makes the pointer unusable.
uint8_t* Texture::mutableData() {
    touch(bounds());
    return pixels_.data();
}

// Only `willChange` is recorded, although the pointer reaches all pixels; writes outside it can be
// missed by readers that refresh just the changed region.
uint8_t* Texture::mutableData(const PixelRect& willChange) {
    touch(willChange);
    return pixels_.data();
}

void Texture::resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    // A size change invalidates every region anyone remembered.
    pending_ = bounds();
    // With no last region, changedSince() answers with the full bounds even to a reader only one
    // version behind.
    lastApplied_ = {};
    ++version_;
}

void Texture::resizeForOverwrite(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Clearing first means that growing the buffer copies no old pixels. Unlike resize, this does
    // not ask for zeros, so callers should write each pixel before reading it.
    pixels_.clear();
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    pending_ = bounds();
    lastApplied_ = {};
    ++version_;
}

void Texture::swapPixels(Texture& other) {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    pixels_.swap(other.pixels_);
    // Both textures keep their id and name but now hold other pixels, perhaps at another size, so
    // both count as fully changed.
    for (Texture* t : {this, &other}) {
        t->pending_ = t->bounds();
        t->lastApplied_ = {};
        ++t->version_;
    }
}

void Texture::apply() {
    // Applying with nothing recorded reports the whole texture, which covers writes made through a
    // pointer kept from an earlier mutableData() call.
    lastApplied_ = pending_.empty() ? bounds() : pending_;
    pending_ = {};
    ++version_;
}

// Only the latest applied region is kept. At version 7, a reader that saw 6 gets that region, one
// that saw 5 gets the full bounds, and one that saw 7 gets nothing.
PixelRect Texture::changedSince(uint64_t seen) const {
    if (seen == version_) return {};
    if (seen + 1 == version_ && !lastApplied_.empty()) return lastApplied_;
    return bounds();
}

std::shared_ptr<Texture> Texture::scaledCopy(int width, int height, ScaleFilter filter) const {
    return scaledCopy(bounds(), width, height, filter);
}

std::shared_ptr<Texture> Texture::scaledCopy(const PixelRect& region, int width, int height,
                                             ScaleFilter filter) const {
    auto out = create(width, height, name_);
    // The region is clipped first and what is left is stretched over the full result size. If
    // nothing is left, the result stays transparent.
    PixelRect r = region.intersected(bounds());
    if (r.empty() || out->empty()) return out;
    // The source starts at the region's first pixel but keeps the stride of the full texture, so
    // each step down lands in the same column.
    resampleRgba(&pixels_[(static_cast<size_t>(r.y) * width_ + r.x) * 4], r.w, r.h, static_cast<size_t>(width_) * 4,
                 out->pixels_.data(), out->width_, out->height_, static_cast<size_t>(out->width_) * 4, filter);
    return out;
}

std::shared_ptr<Texture> Texture::copyRegion(const PixelRect& region) const {
    PixelRect r = region.intersected(bounds());
    // Clipping before the call makes source and result the same size, so the pixels are copied
    // unscaled and the filter has no effect.
    return scaledCopy(r, r.w, r.h, ScaleFilter::Nearest);
}

}  // namespace eng
