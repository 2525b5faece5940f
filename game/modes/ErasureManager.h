// ErasureManager — scratch mode: the task picture starts covered and the player uncovers it by
// dragging a finger over it, as with a scratch card; HuskHandler returns the husk particles that fly
// off to their pool.
//
// The cover is an alpha mask of the picture's pixel size (RGBA8) bound under "_Alpha" to the
// picture's masking material: mask alpha 0 leaves the cover (`erasureCanvas`, drawn under the
// picture) showing, 1 shows the picture; an opaque white pixel counts as fully uncovered. A new
// mask is transparent black.
//
// Scratching, each frame while the pointer is held over the picture and the board takes input: the
// scratch point follows the finger plus `penOffest` (world units), smoothed by `penSpeed`, and the
// brush (the game data's pen scaled with TextureScaler to the size it has on a 960-pixel-wide
// picture) is stamped into the mask with its lower-left corner at the scratch point, kept inside the
// mask. A mask pixel takes the brush pixel where the brush is more opaque. The spatula follows the
// finger and a husk flies off every tenth stamp. Coins: nothing is drawn while the balance is below
// the scratch price (hint 5, silently); every 30 frames that changed the mask raise the hint event
// (5, the mask file's path), which takes the price and records the path in the level's record.
// Frames that change nothing (an uncovered area, a finger at rest) cost nothing.
//
// The mask file: the persistent data folder joined with the category's name + "mask.png", written
// (atomically, only when the mask changed since it was last written or read) at every level-state
// save while the record carries a mask path, and when the board goes. A resumed level reads it; a
// missing, damaged or wrong-sized file starts a fresh cover with a warning. Only this file is read or
// written, whatever path the record carries.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/data/DataToSave.h"

class ErasureManager : public eng::Component {
    ENG_COMPONENT(ErasureManager)
public:
    // --- authored
    std::shared_ptr<eng::Material> maskMaterial;  // authored by kind ("AlphaMask")
    eng::Ref<eng::SceneObject> erasureCanvas;     // the cover, switched on at start
    eng::Vec2 penOffest{0, 1};                    // world units from the finger to the scratch point

    // --- the level
    float penSpeed = 0.2f;
    std::shared_ptr<eng::Texture> penTexture;
    std::shared_ptr<eng::Texture> maskTexture;
    std::shared_ptr<eng::Texture> eraser;  // the brush at this picture's resolution
    std::vector<eng::Rgba8> pencil;        // its pixels, row by row from the bottom
    static inline eng::CompRef<eng::Image> taskImage;
    eng::Ref<eng::BoxCollider2D> colliderBox;
    eng::Vec2 currentPosition, moveToPoint, tempPoint;  // world units
    eng::Vec2 origin;                                   // world position of the picture's lower-left corner
    int pixelsPerWorldX = 0, pixelsPerWorldY = 0;
    int imageWidth = 0, imageHeight = 0;
    int counter = 0;  // mask-changing frames since the last charge, 0..29
    std::string path;
    eng::Ref<eng::SceneObject> spatula;
    static inline std::deque<eng::Ref<eng::SceneObject>> huskPool;
    int fullPixelCounter = 0;

    static constexpr int kScratchHint = 5;
    static constexpr int kFramesPerCharge = 30;

    void reflect(eng::FieldVisitor& f) override;

    // Called once by the board: Initialize, InitializePenSize, CreateAlphaMask(data->maskPath).
    void OnStart(std::shared_ptr<LevelInfo> data);
    void Initialize(const std::shared_ptr<LevelInfo>& data);
    void InitializePenSize();
    void CreateAlphaMask(const std::string& maskPath);

    // Writes the mask of the scratch level being played to its file when `data` carries a mask path.
    static void SavePNG(const std::shared_ptr<LevelInfo>& data);
    // The mask file of category `directoryName`; empty (logged) for a name that cannot be a file name.
    static std::string MaskFile(const std::string& directoryName);

    void TryToDraw();
    void DrawOnMask();
    // Stamps the brush into the mask block with its lower-left pixel at (x, y).
    void DrawFrame(int x, int y);

    eng::SceneObject* GetFromPool();
    static void ReturnToPool(eng::SceneObject* husk);

    // Brush size in mask pixels.
    int brushWidth() const { return eraser ? eraser->width() : 0; }
    int brushHeight() const { return eraser ? eraser->height() : 0; }

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    // Origin and pixels per world unit, from where the picture is now.
    void measurePicture();
    void breakStroke();
    void writeMask(const std::string& file);

    std::unique_ptr<eng::SceneObject> huskTemplate;
    bool started_ = false;
    bool stroking_ = false;         // a stroke is in progress (tempPoint holds its point)
    uint64_t writtenVersion_ = 0;   // mask version last written to or read from the file
};

// On each husk particle: returns it to the pool once its particles have lived out.
class HuskHandler : public eng::Component {
    ENG_COMPONENT(HuskHandler)
protected:
    void onEnable() override;
};
