/*
 * Stateless helpers for the picture modes: a screen test, the picture's collider, the price badge
 * of a mode button and a material field. The button helpers accept a null button and then do
 * nothing, so callers can pass a reference that may have expired.
 */
#include "game/modes/PictureModes.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/board/Coins.h"
#include "game/board/LevelManager.h"
#include "game/common/Common.h"

namespace PictureModes {

// In single precision 19:10 is about 1.89999998, just under the double 1.9; 2340×1080 gives about
// 2.17 and is tall.
bool TallScreen() { return static_cast<double>(Common::CheckScreenRatio()) >= 1.9; }

eng::BoxCollider2D* PictureCollider(eng::Image& picture) {
    eng::SceneObject* o = picture.object();
    auto* box = o->getComponent<eng::BoxCollider2D>();
    if (!box) {
        // Only a collider added here is told to follow the rectangle; one already on the picture
        // keeps its settings.
        box = o->addComponent<eng::BoxCollider2D>();
        box->fitRect = true;
    }
    return box;
}

void ShowPrice(eng::Button* button, int hint) {
    if (!button) return;
    const auto& cost = LevelManager::GetCostValues();
    // A hint outside the cost table leaves the badge as it is.
    if (hint >= 0 && hint < static_cast<int>(cost.size()))
        Common::SetUpCost(button->object(), cost[static_cast<size_t>(hint)]);
}

void HidePrice(eng::Button* button) {
    if (eng::SceneObject* badge = button ? button->object()->find("Image") : nullptr) badge->setActive(false);
}

void MaterialField(eng::FieldVisitor& f, const char* name, std::shared_ptr<eng::Material>& material) {
    auto kindName = [](const std::shared_ptr<eng::Material>& m) -> std::string {
        if (!m) return "";
        switch (m->kind()) {
            case eng::MaterialKind::Plain: return "Plain";
            case eng::MaterialKind::PixelCells: return "PixelCells";
            case eng::MaterialKind::AlphaMask: return "AlphaMask";
        }
        return "";
    };
    // The same visitor reads templates and writes dumps: a changed name after the visit means a
    // template asked for a material.
    const std::string before = kindName(material);
    // A visitor that leaves `kind` alone, or names the kind already set, keeps the existing
    // material object and its values. An unknown name also keeps it, with a warning.
    std::string kind = before;
    f.field(name, kind);
    if (kind == before) return;
    if (kind.empty()) material = nullptr;
    else if (kind == "Plain") material = eng::Material::create(eng::MaterialKind::Plain);
    else if (kind == "PixelCells") material = eng::Material::create(eng::MaterialKind::PixelCells);
    else if (kind == "AlphaMask") material = eng::Material::create(eng::MaterialKind::AlphaMask);
    else eng::log::warning(std::string(name) + ": unknown material \"" + kind + "\" (expected PixelCells, AlphaMask or empty)");
}

}  // namespace PictureModes
