// An image: a sprite stretched over the object's rectangle, tinted by `color` (alpha included).
//
// Without a sprite it is a flat rectangle of `color`. With a nine-slice border on the sprite and
// `imageType` Sliced (the default), corners keep their size and edges stretch; the border is in
// sprite pixels, one sprite pixel being one canvas unit divided by `pixelsPerUnitMultiplier` (2 draws
// the corners half as big). Simple
// stretches the whole sprite. `preserveAspect` fits the sprite's aspect ratio inside the rectangle,
// centred (pointer hits still use the whole rectangle).
//
// Rotation: an image turned by a multiple of 90 degrees (its own and its parents' `rotation` added
// up) draws its sprite turned that way (a copy made once and kept); other angles draw unturned over
// the rotated rectangle's bounds.
//
// `material` (shared; see engine/render/Material.h) changes what is drawn: pixel cells
// ("_PixelCountU", "_PixelCountV") or an alpha mask ("_Alpha"). Templates name its kind in the field
// "material" ("PixelCells", "AlphaMask"; empty for none); each image built from a template gets a
// material of its own.
#pragma once
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Image : public Graphic {
    ENG_COMPONENT(Image)
public:
    enum class Type { Simple = 0, Sliced = 1 };

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Material> material;
    Type imageType = Type::Sliced;
    bool preserveAspect = false;
    float pixelsPerUnitMultiplier = 1;

    void reflect(FieldVisitor& f) override;
    void draw(Renderer& renderer, const DrawContext& ctx) override;
    // Only as a flat rectangle (no sprite, no material) of an opaque colour.
    bool coversOpaquely(const Rect& screen, const DrawContext& ctx) const override;

    // Sets sizeDelta to the sprite's size in pixels (one pixel per canvas unit); nothing without a sprite.
    void setNativeSize();
    // The sprite's size in canvas units, (0, 0) without a sprite: an image's preferred layout size.
    Vec2 preferredSize() const;

private:
    const Sprite* turnedSprite(int quarterTurns);

    std::shared_ptr<Sprite> turned_;
    std::weak_ptr<const Sprite> turnedFrom_;
    uint64_t turnedTexture_ = 0, turnedVersion_ = 0;
    int turnedQuarters_ = 0;
};

}  // namespace eng
