// Small pieces the picture modes (pixelate, scratch, planks) share.
#pragma once
#include <memory>

#include "engine/core/Fields.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace PictureModes {

// The screen-fitting test for a tall screen: a ratio (long side / short side) of 1.9 or more, the
// ratio taken in single precision and compared in double, so exactly 19:10 is not tall.
bool TallScreen();
// The picture's 2D box collider, sized by its rectangle; added when the board has none.
eng::BoxCollider2D* PictureCollider(eng::Image& picture);
// Shows hint `hint`'s price on a mode button that carries the badge "Image/cost" (nothing without
// one), or hides the badge once there is nothing left to buy.
void ShowPrice(eng::Button* button, int hint);
void HidePrice(eng::Button* button);
// A material field authored by its kind, as images author theirs ("PixelCells", "AlphaMask"; empty
// for none): reading a template makes a material of that kind.
void MaterialField(eng::FieldVisitor& f, const char* name, std::shared_ptr<eng::Material>& material);

}  // namespace PictureModes
