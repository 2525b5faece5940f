/*
 * Lets the player uncover a picture by dragging, through an alpha mask. A starter registered with
 * BoardModes puts the component on the board's task picture and calls OnStart, which measures the
 * picture, scales the brush to it and loads or creates the mask; until that has succeeded update()
 * does nothing. A held pointer then leads from update() through TryToDraw and DrawOnMask to
 * DrawFrame, which changes the mask and counts toward the price. Saves arrive through the static
 * SavePNG, which finds the component by the file-level `current` handle. Husks circulate between
 * GetFromPool and HuskHandler.
 */
#include "game/modes/ErasureManager.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/physics/Camera.h"
#include "engine/render/Png.h"
#include "engine/resources/Registry.h"
#include "engine/resources/Template.h"
#include "engine/ui/Layout.h"
#include "game/board/BoardModes.h"
#include "game/board/Coins.h"
#include "game/board/LevelManager.h"
#include "game/board/UIManager.h"
#include "game/common/Common.h"
#include "game/data/GameData.h"
#include "game/modes/PictureModes.h"
#include "game/modes/TextureScaler.h"

ENG_REGISTER_COMPONENT(ErasureManager);
ENG_REGISTER_COMPONENT(HuskHandler);

namespace {

constexpr float kReferenceWidth = 960.f;  // the picture width at which the brush has the pen's size
constexpr int kHuskEvery = 10;
constexpr int kFallbackPen = 160;

// The initialiser runs for its side effect during static initialisation; the bool only gives the
// setStarter call a place to run.
const bool kRegistered = [] {
    BoardModes::setStarter(GameType::Erasure, [](UIManager& board, std::shared_ptr<LevelInfo> data) {
        eng::Image* picture = board.taskImage.get();
        if (!picture) {
            eng::log::error("The scratch mode has no task picture to work on");
            return;
        }
        auto* mode = picture->getComponent<ErasureManager>();
        if (!mode) mode = picture->object()->addComponent<ErasureManager>();
        mode->setEnabled(true);
        mode->OnStart(std::move(data));
    });
    return true;
}();

// The scratch level being played, whose mask SavePNG writes.
eng::Ref<ErasureManager> current;

// These statics belong to no single component and would outlive it, so their clean-up is
// registered separately from onDestroy.
const bool kStaticsReset = eng::StaticState::add("ErasureManager", [] {
    ErasureManager::taskImage = {};
    ErasureManager::huskPool.clear();
    current.reset();
});

// A soft round brush, for a game that authored no pen.
std::shared_ptr<eng::Texture> fallbackPen() {
    auto pen = eng::Texture::create(kFallbackPen, kFallbackPen, "pen");
    const float r = kFallbackPen * 0.5f;
    for (int y = 0; y < kFallbackPen; ++y)
        for (int x = 0; x < kFallbackPen; ++x) {
            // Distance of the pixel's centre from the brush's centre, in radii: 0 in the middle, 1
            // on the rim.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            // Fully opaque up to 0.7 of the radius, then a linear fall to 0 at the rim: d = 0.85
            // gives (1 - 0.85) / 0.3 = 0.5, an alpha of about 128. The colour stays white
            // throughout, so pixels stamped by the opaque core pass isOpaqueWhite.
            const float a = std::clamp((1.f - d) / 0.3f, 0.f, 1.f);
            pen->setPixel32(x, y, {255, 255, 255, static_cast<uint8_t>(a * 255.f + 0.5f)});
        }
    pen->apply();
    return pen;
}

bool isOpaqueWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255; }

}  // namespace

void ErasureManager::reflect(eng::FieldVisitor& f) {
    Component::reflect(f);
    PictureModes::MaterialField(f, "maskMaterial", maskMaterial);
    f.field("erasureCanvas", erasureCanvas);
    f.field("penOffest", penOffest);
}

void ErasureManager::awake() { huskTemplate = Common::LoadTemplate("Husk"); }

// The order matters: Initialize finds the picture's size, the pen and the material,
// InitializePenSize divides by that size, and CreateAlphaMask binds a mask of that size to that
// material. Without a usable size it stops early and `started_` stays false, which keeps update()
// and SavePNG away from the missing brush and mask.
void ErasureManager::OnStart(std::shared_ptr<LevelInfo> data) {
    Initialize(data);
    if (imageWidth <= 0 || imageHeight <= 0) return;
    InitializePenSize();
    CreateAlphaMask(data ? data->maskPath : std::string());
    started_ = true;
}

// The name and "mask.png" are joined without a separator: "animals" gives animalsmask.png in the
// data folder. A refused name gives an empty string, which callers must treat as having no file.
std::string ErasureManager::MaskFile(const std::string& directoryName) {
    auto file = eng::files::joinSafe(eng::files::persistentDataPath(), {directoryName + "mask.png"}, "category");
    return file ? *file : std::string();
}

void ErasureManager::Initialize(const std::shared_ptr<LevelInfo>& data) {
    if (GameData* dm = GameData::Instance) {
        penSpeed = dm->penSpeed;
        penTexture = dm->pen;
    }
    if (erasureCanvas) erasureCanvas->setActive(true);
    path = data ? MaskFile(data->directoryName) : std::string();
    current.reset(this);
    // The handler captures nothing and reaches the component through `current`, so a save that
    // finds no scratch level simply returns.
    connect(LevelManager::OnDataSave, [](std::shared_ptr<LevelInfo> saved) { SavePNG(saved); });

    // The spatula becomes a sibling of the picture, or its child when the picture has no parent.
    // It stays hidden until the first stamp of a stroke.
    eng::SceneObject* holder = object()->parent() ? object()->parent() : object();
    if (auto tpl = Common::LoadTemplate("Spatula")) {
        spatula.reset(eng::instantiate(*tpl, holder));
        if (spatula) spatula->setActive(false);
    }
    huskPool.clear();

    taskImage.set(getComponent<eng::Image>());
    eng::Image* picture = taskImage.get();
    if (!picture) return;
    if (!maskMaterial) maskMaterial = eng::Material::create(eng::MaterialKind::AlphaMask, "scratch");
    picture->material = maskMaterial;
    const auto& tex = picture->sprite ? picture->sprite->texture() : nullptr;
    imageWidth = tex ? tex->width() : 0;
    imageHeight = tex ? tex->height() : 0;
    // Undoes both earlier steps, the masking material and the switched-on cover, because no mask
    // can be made without a size.
    if (imageWidth <= 0 || imageHeight <= 0) {
        eng::log::error("The scratch mode has no picture to cover: the picture is shown as it is");
        picture->material = nullptr;
        if (erasureCanvas) erasureCanvas->setActive(false);
        return;
    }
    colliderBox.reset(PictureModes::PictureCollider(*picture));
    measurePicture();
    LevelManager::TryToEducate(ElementType::education_erasure, object());
}

// Turns the collider's lower-left and upper-right corners into world positions. A missing collider
// leaves the previous values in place.
void ErasureManager::measurePicture() {
    eng::BoxCollider2D* box = colliderBox.get();
    if (!box) return;
    const eng::Vec2 half = box->effectiveSize() * 0.5f;
    origin = box->worldPoint({-half.x, -half.y});
    const eng::Vec2 top = box->worldPoint({half.x, half.y});
    // Mask pixels per world unit from the picture's own size on screen: a constant would only fit
    // one layout, and the brush would land beside the finger everywhere else.
    const float worldW = std::fabs(top.x - origin.x), worldH = std::fabs(top.y - origin.y);
    // A picture 960 pixels wide that spans 8 world units gives 120. A zero extent gives 0 instead
    // of a division by zero.
    pixelsPerWorldX = worldW > 0 ? static_cast<int>(std::nearbyint(imageWidth / worldW)) : 0;
    pixelsPerWorldY = worldH > 0 ? static_cast<int>(std::nearbyint(imageHeight / worldH)) : 0;
}

void ErasureManager::InitializePenSize() {
    std::shared_ptr<eng::Texture> pen = penTexture;
    if (!pen || pen->empty()) {
        eng::log::warning("The game data has no pen for the scratch mode: a soft round brush is used");
        pen = fallbackPen();
    }
    // The brush is resized in place, so it must be a clone: penTexture is shared with the game
    // data and has to keep its size.
    eraser = pen->clone();
    eraser->setName("eraser");
    // Each axis scales by its own picture side over 960: a 160x160 pen on a 480x960 picture
    // becomes 80 wide (160 / 2) and 160 high (160 / 1).
    const int width = static_cast<int>(static_cast<float>(pen->width()) / (kReferenceWidth / static_cast<float>(imageWidth)));
    const int height = static_cast<int>(static_cast<float>(pen->height()) / (kReferenceWidth / static_cast<float>(imageHeight)));
    // A brush wider than the picture could not be stamped anywhere inside it.
    TextureScaler::Bilinear(*eraser, std::clamp(width, 1, imageWidth), std::clamp(height, 1, imageHeight));
    pencil = eraser->getPixels32();
}

// Starts from a fresh mask and replaces it only when a saved one decodes and fits. `maskPath`
// merely tells that the record has a mask; the file read is the one named by `path`.
void ErasureManager::CreateAlphaMask(const std::string& maskPath) {
    maskTexture = eng::Texture::create(imageWidth, imageHeight, "mask");
    bool fromFile = false;
    if (!maskPath.empty()) {
        std::string error;
        std::shared_ptr<eng::Texture> saved;
        if (path.empty()) {
            error = "the category's name cannot be a file name";
        } else if (auto bytes = eng::files::readBytes(path, &error)) {
            saved = eng::decodePng(*bytes, &error);
            // DrawFrame addresses the mask with imageWidth as its row length, so a mask of another
            // size would be read and written at wrong offsets, possibly past its end.
            if (saved && (saved->width() != imageWidth || saved->height() != imageHeight)) {
                error = "it is " + std::to_string(saved->width()) + "x" + std::to_string(saved->height()) +
                        ", the picture " + std::to_string(imageWidth) + "x" + std::to_string(imageHeight);
                saved.reset();
            }
        }
        if (saved) {
            saved->setName("mask");
            maskTexture = saved;
            fromFile = true;
        } else {
            eng::log::warning("The saved scratch mask " + (path.empty() ? maskPath : path) +
                              " cannot be used (" + error + "): the picture starts fully covered");
        }
    }
    // Applied before the version is read below, so nothing done to a loaded mask up to here counts
    // as an unsaved change.
    maskTexture->apply();
    // A mask read from its file needs no writing until it changes; a fresh one is written at the first
    // save that finds a mask path in the record.
    writtenVersion_ = fromFile ? maskTexture->version() : 0;
    maskMaterial->setTexture(eng::Material::kAlpha, maskTexture);
}

void ErasureManager::update() {
    if (!started_) return;
    const eng::Input& in = eng::Input::get();
    if (in.pointerHeld() && !LevelManager::isPaused) {
        currentPosition = eng::Camera::screenToWorldPoint(in.pointerPosition());
        moveToPoint = currentPosition + penOffest;
        // The test uses the offset scratch point, not the finger itself. Leaving the picture, or
        // hitting another collider there, ends the stroke.
        eng::Collider2D* colliderMatch = eng::Physics2D::overlapPoint(moveToPoint);
        if (colliderMatch && colliderMatch == colliderBox.get()) TryToDraw();
        else breakStroke();
    }
    if (in.pointerUp()) {
        if (spatula) spatula->setActive(false);
        breakStroke();
    }
    if (spatula && spatula->activeSelf()) eng::ui::setWorldPosition(*spatula, currentPosition);
}

// Forgetting the old point makes the next contact start a new stroke where it lands, instead of
// gliding across the picture from where the last one ended.
void ErasureManager::breakStroke() {
    stroking_ = false;
    tempPoint = {};
}

void ErasureManager::TryToDraw() {
    if (!stroking_) {
        // A new stroke starts where the scratch point is; nothing is drawn until it moves.
        stroking_ = true;
        tempPoint = moveToPoint;
        // Measured again for each stroke, as the picture may have moved or been resized on screen
        // since the last one.
        measurePicture();
    }
    if (tempPoint == moveToPoint) return;
    // Checked before every stamp, because the price falls due only after a run of changed frames:
    // a balance that drops too low stops the drawing in mid-stroke.
    if (!Common::EnoughCoinsForHint(kScratchHint, false)) return;
    DrawOnMask();
    if (spatula && !spatula->activeSelf()) {
        spatula->setActive(true);
        eng::ui::setWorldPosition(*spatula, currentPosition);
    }
}

void ErasureManager::DrawOnMask() {
    // The fraction of the remaining gap closed per frame: at 0.2 a gap of 1 unit shrinks to 0.8,
    // then 0.64. The clamp keeps the point from overshooting its target.
    const float t = std::clamp(penSpeed, 0.f, 1.f);
    tempPoint = eng::lerp(tempPoint, moveToPoint, t);
    // The smoothing only approaches its target: within half a mask pixel the point has arrived, so a
    // resting finger stops stamping.
    const eng::Vec2 left = moveToPoint - tempPoint;
    if (std::fabs(left.x) * pixelsPerWorldX < 0.5f && std::fabs(left.y) * pixelsPerWorldY < 0.5f) tempPoint = moveToPoint;

    const int bw = brushWidth(), bh = brushHeight();
    // World distance from the picture's corner becomes a mask pixel: 2.5 units at 120 pixels per
    // unit gives x = 300. With a 960-pixel mask and a 160-pixel brush the clamp below then allows
    // 0 to 800.
    int x = static_cast<int>(std::nearbyint((tempPoint.x - origin.x) * pixelsPerWorldX));
    int y = static_cast<int>(std::nearbyint((tempPoint.y - origin.y) * pixelsPerWorldY));
    // The whole block stays inside the mask, on the left and bottom edges as on the others.
    x = std::clamp(x, 0, std::max(0, imageWidth - bw));
    y = std::clamp(y, 0, std::max(0, imageHeight - bh));
    DrawFrame(x, y);

    if (counter % kHuskEvery == 0)
        if (eng::SceneObject* husk = GetFromPool()) eng::ui::setWorldPosition(*husk, tempPoint);
}

void ErasureManager::DrawFrame(int x, int y) {
    if (!maskTexture || !eraser) return;
    // Clips the block for direct callers too; DrawOnMask already passes a position where the brush
    // fits.
    const int bw = std::min(brushWidth(), imageWidth - x), bh = std::min(brushHeight(), imageHeight - y);
    if (bw <= 0 || bh <= 0 || x < 0 || y < 0) return;
    const eng::PixelRect block{x, y, bw, bh};
    const size_t stride = static_cast<size_t>(imageWidth) * 4;
    const uint8_t* mask = maskTexture->data();
    uint8_t* out = nullptr;
    fullPixelCounter = 0;
    for (int by = 0; by < bh; ++by) {
        const size_t row = static_cast<size_t>(y + by) * stride + static_cast<size_t>(x) * 4;
        for (int bx = 0; bx < bw; ++bx) {
            const uint8_t* m = mask + row + static_cast<size_t>(bx) * 4;
            if (isOpaqueWhite(m)) {
                ++fullPixelCounter;
                continue;
            }
            // Rows of `pencil` are as long as the full brush, so the index uses brushWidth() and
            // not the clipped `bw`.
            const eng::Rgba8& p = pencil[static_cast<size_t>(by) * static_cast<size_t>(brushWidth()) + static_cast<size_t>(bx)];
            // Alpha can only grow, so the soft edge of a later stamp never covers an area again: a
            // mask alpha of 200 stays under a brush alpha of 128 and becomes 255 under 255.
            if (m[3] >= p.a) continue;
            // Write access is requested at the first pixel that changes, so a null `out` after the
            // loops means the frame changed nothing. `out` takes the same whole-texture offsets as
            // `mask`.
            if (!out) out = maskTexture->mutableData(block);
            uint8_t* o = out + row + static_cast<size_t>(bx) * 4;
            o[0] = p.r;
            o[1] = p.g;
            o[2] = p.b;
            o[3] = p.a;
        }
    }
    // Only a frame that changed the cover counts toward the price: a block with nothing left to take
    // (also one whose soft edge is already as open as the brush) costs nothing.
    if (!out) return;
    maskTexture->apply();
    if (maskMaterial->getTexture(eng::Material::kAlpha) != maskTexture) maskMaterial->setTexture(eng::Material::kAlpha, maskTexture);
    // The count runs on across strokes, since breakStroke leaves it alone; lifting the finger does
    // not restart the 30 frames.
    if (++counter >= kFramesPerCharge) {
        counter = 0;
        UIManager::HintEvent(kScratchHint, path);
    }
}

void ErasureManager::SavePNG(const std::shared_ptr<LevelInfo>& data) {
    ErasureManager* self = current.get();
    if (!self || !self->started_ || !data || data->maskPath.empty()) return;
    const std::string file = MaskFile(data->directoryName);
    if (file.empty() || file != self->path) return;  // another category's record
    self->writeMask(file);
}

// The written version is noted only after a successful write, so a failed one is tried again at
// the next save.
void ErasureManager::writeMask(const std::string& file) {
    std::shared_ptr<eng::Texture> mask = maskMaterial ? maskMaterial->getTexture(eng::Material::kAlpha) : nullptr;
    if (!mask || mask->version() == writtenVersion_) return;
    // Replaced atomically: a kill mid-write leaves the previous mask, never a cut file.
    if (eng::savePngFile(file, *mask, 1)) writtenVersion_ = mask->version();
}

void ErasureManager::onDestroy() {
    // The picture goes before the level state's last save: the mask is written here while it exists.
    if (current.get() == this) {
        // Must come before the reset, since SavePNG finds this component through `current`. An
        // instance that is no longer `current` leaves the handle to its successor.
        SavePNG(LevelManager::GetCurrentState());
        current.reset();
    }
}

// Handles at the front whose husk has been destroyed are dropped first. An empty pool makes one
// more husk, so the pool grows to the number in flight at once. A new husk is queued inactive and
// then taken like a reused one, and setActive(true) is what starts HuskHandler's timer.
eng::SceneObject* ErasureManager::GetFromPool() {
    while (!huskPool.empty() && !huskPool.front()) huskPool.pop_front();
    if (huskPool.empty()) {
        if (!huskTemplate) return nullptr;
        eng::SceneObject* made = eng::instantiate(*huskTemplate, object());
        if (!made) return nullptr;
        made->setActive(false);
        huskPool.emplace_back(made);
    }
    eng::SceneObject* husk = huskPool.front().get();
    huskPool.pop_front();
    husk->setActive(true);
    return husk;
}

// The handle is null when the husk was destroyed during its wait. Call this once per husk taken: a
// husk queued twice would be handed out twice.
void ErasureManager::ReturnToPool(eng::SceneObject* husk) {
    if (!husk) return;
    husk->setActive(false);
    huskPool.emplace_back(husk);
}

// Each activation starts a wait of the longest particle lifetime, so no particle is cut off;
// without a particle system the wait is 0 seconds.
void HuskHandler::onEnable() {
    auto* particles = getComponent<eng::ParticleSystem>();
    const float lifetime = particles ? particles->startLifetime.max : 0.f;
    eng::Ref<eng::SceneObject> self(object());
    // The handle and the time are passed as parameters, which the coroutine keeps in its own
    // frame. Lambda captures would be gone once the temporary closure is destroyed, before the
    // wait ends.
    startTask(
        [](eng::Ref<eng::SceneObject> husk, float seconds) -> eng::Task {
            co_await eng::WaitSeconds(seconds);
            ErasureManager::ReturnToPool(husk.get());
        }(self, lifetime),
        "HuskReturn");
}
