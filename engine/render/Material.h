// Materials: how an image's picture is turned into the pixels that are drawn.
//
//  - Plain: the picture as it is.
//  - PixelCells: the picture as "_PixelCountU" x "_PixelCountV" flat cells (cells across, cells
//    down); each cell shows the alpha-weighted average of the picture pixels under it. Counts are
//    rounded to whole cells and kept within 1 .. the picture's pixel size, so 0, negative or huge
//    counts still draw something sensible.
//  - AlphaMask: the picture with its alpha multiplied by the alpha of the "_Alpha" texture, which is
//    stretched over the picture (nearest pixel). Where the mask is transparent the picture is too and
//    whatever lies below shows (the scratch cover). Without an "_Alpha" texture the picture shows as is.
//
// A material is shared: every image that uses it sees a property change on its next draw. The
// composed pictures are cached inside the material (a few entries, one per picture drawn through it)
// and rebuilt only when the picture's version, the mask's version or a property changes; when only a
// block of the mask changed since the last build (a scratch stroke), only that block is recomposed.
//
// Threads: main thread only (the cache is not locked).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

enum class MaterialKind { Plain, PixelCells, AlphaMask };

class Material {
public:
    static constexpr std::string_view kPixelCountU = "_PixelCountU";
    static constexpr std::string_view kPixelCountV = "_PixelCountV";
    static constexpr std::string_view kAlpha = "_Alpha";

    explicit Material(MaterialKind kind = MaterialKind::Plain, std::string name = {});
    static std::shared_ptr<Material> create(MaterialKind kind, std::string name = {});
    // Same kind, name and properties; its own cache.
    std::shared_ptr<Material> clone() const;

    MaterialKind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    void setFloat(std::string_view property, float value);
    // `fallback` when the property was never set.
    float getFloat(std::string_view property, float fallback = 0.f) const;
    bool hasFloat(std::string_view property) const;
    void setTexture(std::string_view property, std::shared_ptr<Texture> texture);
    // nullptr when the property was never set.
    std::shared_ptr<Texture> getTexture(std::string_view property) const;

    // Bumped by every property change.
    uint64_t version() const { return version_; }

    // What to draw for `region` (texture pixels) of `picture` through this material: a texture, the
    // region of it and the filter to scale it with. Plain (and a material lacking what it needs)
    // returns the picture itself.
    struct Output {
        std::shared_ptr<Texture> texture;
        PixelRect region;
        ScaleFilter filter = ScaleFilter::Bilinear;
    };
    Output resolve(const std::shared_ptr<Texture>& picture, const PixelRect& region) const;

private:
    // One composed picture and what it was built from, so a rebuild happens only when something changed.
    struct CacheEntry {
        uint64_t pictureId = 0;
        uint64_t pictureVersion = 0;
        PixelRect region;
        uint64_t maskId = 0;
        uint64_t maskVersion = 0;
        int maskW = 0, maskH = 0;
        int cellsU = 0, cellsV = 0;
        std::shared_ptr<Texture> out;
        uint64_t lastUse = 0;
    };
    Output resolvePixelCells(const std::shared_ptr<Texture>& picture, const PixelRect& region) const;
    Output resolveAlphaMask(const std::shared_ptr<Texture>& picture, const PixelRect& region) const;
    CacheEntry& entryFor(const Texture& picture, const PixelRect& region) const;

    MaterialKind kind_;
    std::string name_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    uint64_t version_ = 1;
    mutable std::vector<CacheEntry> cache_;
    mutable uint64_t useCounter_ = 0;
};

// The compositions themselves, usable on their own (and on any thread).
// `out` becomes `cellsU` x `cellsV` pixels, one per cell of `region` of `picture`.
void composePixelCells(const Texture& picture, const PixelRect& region, int cellsU, int cellsV, Texture& out);
// Writes `area` (in `out` pixels) of the masked picture into `out`, which must already be the size of
// `region`: picture pixel with alpha times the mask alpha stretched over the region.
void composeAlphaMask(const Texture& picture, const PixelRect& region, const Texture& mask, Texture& out,
                      const PixelRect& area);

}  // namespace eng
