/*
 * Turns a region of a picture into the texture and rectangle to draw: unchanged, averaged into
 * coarse cells, or with its alpha multiplied by a mask's. resolve clips the region and picks the
 * handler for the material's kind; the handler looks up a cache entry by picture id and region,
 * and recomposes its output when the recorded versions or parameters no longer match. The compose
 * functions do the work on four-byte pixels with alpha last, and know nothing of the cache.
 */
#include "engine/render/Material.h"

#include <cmath>

namespace eng {

namespace {
// Four picture and region pairs can take turns on one material without recomposing; with five in
// strict rotation, each would evict the one needed next.
constexpr size_t kCacheEntries = 4;
}

Material::Material(MaterialKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

std::shared_ptr<Material> Material::create(MaterialKind kind, std::string name) {
    return std::make_shared<Material>(kind, std::move(name));
}

// Floats are copied but textures are shared, so a later change to a mask's pixels shows through
// both materials. The cache is not carried over.
std::shared_ptr<Material> Material::clone() const {
    auto m = create(kind_, name_);
    m->floats_ = floats_;
    m->textures_ = textures_;
    return m;
}

void Material::setFloat(std::string_view property, float value) {
    floats_[std::string(property)] = value;
    ++version_;
}

float Material::getFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(std::string(property));
    return it == floats_.end() ? fallback : it->second;
}

bool Material::hasFloat(std::string_view property) const { return floats_.count(std::string(property)) != 0; }

void Material::setTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    textures_[std::string(property)] = std::move(texture);
    ++version_;
}

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
    auto it = textures_.find(std::string(property));
    return it == textures_.end() ? nullptr : it->second;
}

// Finds the entry for this picture and region, or makes a blank one whose out is still null; the
// caller has to fill it and record the inputs used.
Material::CacheEntry& Material::entryFor(const Texture& picture, const PixelRect& region) const {
    ++useCounter_;
    for (auto& e : cache_) {
        if (e.pictureId == picture.id() && e.region == region) {
            e.lastUse = useCounter_;
            return e;
        }
    }
    if (cache_.size() < kCacheEntries) {
        cache_.emplace_back();
    } else {
        auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                       [](const CacheEntry& a, const CacheEntry& b) { return a.lastUse < b.lastUse; });
        *oldest = CacheEntry{};
        // Moves the blanked slot to the end, so that back() is the new entry in both branches: A B
        // C D with B oldest becomes A C D and the blank.
        std::rotate(oldest, oldest + 1, cache_.end());
    }
    CacheEntry& e = cache_.back();
    e.pictureId = picture.id();
    e.region = region;
    e.lastUse = useCounter_;
    return e;
}

Material::Output Material::resolve(const std::shared_ptr<Texture>& picture, const PixelRect& region) const {
    if (!picture || picture->empty()) return {picture, region};
    PixelRect r = region.intersected(picture->bounds());
    // A region wholly outside the picture comes back as given, not clipped; the handlers below can
    // rely on a non-empty region within the picture.
    if (r.empty()) return {picture, region};
    switch (kind_) {
        case MaterialKind::PixelCells: return resolvePixelCells(picture, r);
        case MaterialKind::AlphaMask: return resolveAlphaMask(picture, r);
        case MaterialKind::Plain: break;
    }
    return {picture, r};
}

Material::Output Material::resolvePixelCells(const std::shared_ptr<Texture>& picture, const PixelRect& region) const {
    // Rounds a requested count into 1..limit: 0.3 becomes 1, and 500 on a 64-pixel side becomes
    // 64. NaN and infinity give the limit, since lround has no defined result for them.
    auto cells = [](float v, int limit) {
        if (!std::isfinite(v)) return limit;
        return static_cast<int>(std::clamp(std::lround(v), 1L, static_cast<long>(limit)));
    };
    // An unset property falls back to the region's own size, which means one cell per pixel.
    const int u = cells(getFloat(kPixelCountU, static_cast<float>(region.w)), region.w);
    const int v = cells(getFloat(kPixelCountV, static_cast<float>(region.h)), region.h);
    CacheEntry& e = entryFor(*picture, region);
    // Compares the rounded counts rather than the floats, so moving from 8.1 to 8.3 recomposes
    // nothing.
    if (!e.out || e.pictureVersion != picture->version() || e.cellsU != u || e.cellsV != v) {
        if (!e.out) e.out = Texture::create(u, v, picture->name() + " cells");
        composePixelCells(*picture, region, u, v, *e.out);
        e.out->apply();
        e.pictureVersion = picture->version();
        e.cellsU = u;
        e.cellsV = v;
    }
    // Nearest keeps the cell edges hard when the small texture is scaled up.
    return {e.out, e.out->bounds(), ScaleFilter::Nearest};
}

Material::Output Material::resolveAlphaMask(const std::shared_ptr<Texture>& picture, const PixelRect& region) const {
    auto mask = getTexture(kAlpha);
    if (!mask || mask->empty()) return {picture, region};
    CacheEntry& e = entryFor(*picture, region);
    // Everything that shapes the output except the mask's version. If only that differs, the old
    // output is still right outside the changed block and can be patched.
    const bool sameInputs = e.out && e.pictureVersion == picture->version() && e.maskId == mask->id() &&
                            e.maskW == mask->width() && e.maskH == mask->height();
    if (sameInputs && e.maskVersion == mask->version()) return {e.out, e.out->bounds()};

    PixelRect area{0, 0, region.w, region.h};
    if (sameInputs) {
        // Only recompose the output pixels whose mask sample lies in the changed block.
        PixelRect changed = mask->changedSince(e.maskVersion);
        // lo rounds down and hi rounds up, each with one pixel to spare. With a mask 100 wide, a
        // region 200 wide and mask columns 10 to 14 changed, x0 is 19 and x1 is 31, which covers
        // the affected output columns 20 to 29.
        auto lo = [](int m, int outN, int maskN) { return static_cast<int>(int64_t{m} * outN / maskN) - 1; };
        auto hi = [](int m, int outN, int maskN) {
            return static_cast<int>((int64_t{m} * outN + maskN - 1) / maskN) + 1;
        };
        int x0 = lo(changed.x, region.w, mask->width()), x1 = hi(changed.x + changed.w, region.w, mask->width());
        int y0 = lo(changed.y, region.h, mask->height()), y1 = hi(changed.y + changed.h, region.h, mask->height());
        // The spare pixel can reach -1 or pass the far edge, hence the clipping.
        area = PixelRect{x0, y0, x1 - x0, y1 - y0}.intersected({0, 0, region.w, region.h});
    } else if (!e.out) {
        e.out = Texture::create(region.w, region.h, picture->name() + " masked");
    } else if (e.out->width() != region.w || e.out->height() != region.h) {
        e.out->resize(region.w, region.h);
    }
    if (!area.empty()) composeAlphaMask(*picture, region, *mask, *e.out, area);
    e.out->apply();
    e.pictureVersion = picture->version();
    e.maskId = mask->id();
    // The next partial update asks for changes since this version, so it must be the one just
    // composed.
    e.maskVersion = mask->version();
    e.maskW = mask->width();
    e.maskH = mask->height();
    return {e.out, e.out->bounds()};
}

// Shrinks the region to cellsU by cellsV pixels, each the average of its block with colours
// weighted by alpha. An empty region gives a fully transparent result.
void composePixelCells(const Texture& picture, const PixelRect& region, int cellsU, int cellsV, Texture& out) {
    PixelRect r = region.intersected(picture.bounds());
    cellsU = std::max(1, cellsU);
    cellsV = std::max(1, cellsV);
    if (out.width() != cellsU || out.height() != cellsV) out.resize(cellsU, cellsV);
    uint8_t* dst = out.mutableData();
    if (r.empty()) {
        std::fill(dst, dst + out.byteSize(), 0);
        return;
    }
    const uint8_t* src = picture.data();
    const size_t stride = static_cast<size_t>(picture.width()) * 4;
    // Cell i covers source columns [x0[i], x0[i + 1]); at least one column even when cells outnumber
    // pixels, so every cell samples the picture.
    auto edges = [](int n, int cells) {
        std::vector<int> e(cells + 1);
        // Spreads the remainder over the cells: 10 pixels in 4 cells give edges 0, 2, 5, 7, 10.
        // The 64-bit product avoids overflow.
        for (int i = 0; i <= cells; ++i) e[i] = static_cast<int>(int64_t{i} * n / cells);
        return e;
    };
    const std::vector<int> ex = edges(r.w, cellsU), ey = edges(r.h, cellsV);
    for (int cy = 0; cy < cellsV; ++cy) {
        int ya = ey[cy], yb = std::max(ya + 1, ey[cy + 1]);
        ya = std::min(ya, r.h - 1);
        for (int cx = 0; cx < cellsU; ++cx) {
            int xa = ex[cx], xb = std::max(xa + 1, ex[cx + 1]);
            xa = std::min(xa, r.w - 1);
            uint64_t sr = 0, sg = 0, sb = 0, sa = 0, n = 0;
            for (int y = ya; y < yb; ++y) {
                const uint8_t* p = src + (r.y + y) * stride + static_cast<size_t>(r.x + xa) * 4;
                for (int x = xa; x < xb; ++x, p += 4) {
                    // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                    // average: opaque red beside fully transparent green gives pure red with alpha
                    // 128.
                    sr += p[0] * p[3];
                    sg += p[1] * p[3];
                    sb += p[2] * p[3];
                    sa += p[3];
                    ++n;
                }
            }
            uint8_t* o = dst + (static_cast<size_t>(cy) * cellsU + cx) * 4;
            // A wholly transparent block has no weight to divide by.
            if (sa == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
            } else {
                // Adding half the divisor rounds to the nearest value instead of down.
                o[0] = static_cast<uint8_t>((sr + sa / 2) / sa);
                o[1] = static_cast<uint8_t>((sg + sa / 2) / sa);
                o[2] = static_cast<uint8_t>((sb + sa / 2) / sa);
                o[3] = static_cast<uint8_t>((sa + n / 2) / n);
            }
        }
    }
}

// Rewrites only the given area of out, whose pixel (0, 0) stands for the region's top-left pixel.
// Colours are copied as they are; the mask contributes nothing but its alpha.
void composeAlphaMask(const Texture& picture, const PixelRect& region, const Texture& mask, Texture& out,
                      const PixelRect& area) {
    PixelRect a = area.intersected(out.bounds());
    if (a.empty()) return;
    const int mw = mask.width(), mh = mask.height();
    uint8_t* dst = out.mutableData(a);
    const size_t outStride = static_cast<size_t>(out.width()) * 4;
    if (mw <= 0 || mh <= 0) return;
    const uint8_t* src = picture.data();
    const size_t srcStride = static_cast<size_t>(picture.width()) * 4;
    const uint8_t* m = mask.data();
    const size_t maskStride = static_cast<size_t>(mw) * 4;
    // Mask columns are worked out once and reused for every row. Sampling is at pixel centres: a
    // region 4 wide over a mask 8 wide reads columns 1, 3, 5 and 7.
    std::vector<int> mx(a.w);
    for (int x = 0; x < a.w; ++x)
        mx[x] = std::min(mw - 1, static_cast<int>((int64_t{2 * (a.x + x) + 1} * mw) / (2 * int64_t{region.w})));
    for (int y = a.y; y < a.y + a.h; ++y) {
        int my = std::min(mh - 1, static_cast<int>((int64_t{2 * y + 1} * mh) / (2 * int64_t{region.h})));
        const uint8_t* maskRow = m + my * maskStride;
        // Where the region reaches past the picture, the nearest edge pixel is repeated.
        const int sy = std::clamp(region.y + y, 0, picture.height() - 1);
        const uint8_t* s = src + sy * srcStride;
        // dst points at the start of the whole texture, not of the area, so the area's offset is
        // added here.
        uint8_t* o = dst + y * outStride + static_cast<size_t>(a.x) * 4;
        for (int x = 0; x < a.w; ++x, o += 4) {
            const int sx = std::clamp(region.x + a.x + x, 0, picture.width() - 1);
            const uint8_t* p = s + static_cast<size_t>(sx) * 4;
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
            // Adding 127 rounds to nearest: 200 under a mask alpha of 128 gives 100, and a mask
            // alpha of 255 leaves 200 unchanged.
            o[3] = static_cast<uint8_t>((p[3] * maskRow[mx[x] * 4 + 3] + 127) / 255);
        }
    }
}

}  // namespace eng
