// The picture modes as the player sees them, mid-play: pixel cells, the scratch cover with the
// spatula, the planks with the crosshair. With LEXIPIC_SHOTS=<folder> the screenshots are written
// there for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Png.h"
#include "engine/render/Texture.h"
#include "game/modes/ErasureManager.h"
#include "game/modes/PixelManager.h"
#include "game/modes/PlanksManager.h"
#include "tests/game/modes/ModesFixture.h"

using modestest::ModeBoard;

namespace {

std::shared_ptr<eng::Texture> shot(ModeBoard& s, const std::string& name) {
    auto tex = s.h.screenshot();
    EXPECT_TRUE(tex);
    if (const char* out = std::getenv("LEXIPIC_SHOTS"); out && tex) eng::savePngFile(std::string(out) + "/" + name + ".png", *tex);
    return tex;
}
// The pixel at a screen point (top-left origin) of a screenshot (rows from the bottom).
eng::Rgba8 at(const eng::Texture& t, eng::Vec2 p) { return t.getPixel32(int(p.x), t.height() - 1 - int(p.y)); }
eng::Vec2 inRect(const eng::Rect& r, float u, float v) { return {r.x + r.w * u, r.y + r.h * v}; }

TEST(PictureModesLook, PixelCellsAreFlatBlocksOfTheStage) {
    ModeBoard s;
    s.playMode("Fruit", GameType::Pixel);
    auto tex = shot(s, "mode_pixelate");
    // 15 cells across: two points a third of a cell apart inside one cell show the same colour, and
    // the cells differ across the picture.
    const eng::Rect r = s.picture()->object()->rect.screenRect;
    const float cell = r.w / 15;
    const eng::Vec2 a{r.x + cell * 7.2f, r.y + cell * 2.2f};
    EXPECT_EQ(at(*tex, a), at(*tex, a + eng::Vec2{cell * 0.4f, cell * 0.4f}));
    EXPECT_NE(at(*tex, inRect(r, 0.02f, 0.02f)), at(*tex, inRect(r, 0.5f, 0.5f)));
}

TEST(PictureModesLook, TheSpatulaScratchesTheFoilAwayAboveTheFinger) {
    ModeBoard s;
    s.playMode("Food", GameType::Erasure, nullptr, {"bread"});
    const eng::Rect r = s.picture()->object()->rect.screenRect;
    auto before = shot(s, "mode_scratch_before");
    // The foil covers the picture.
    const eng::Rgba8 foil = at(*before, inRect(r, 0.3f, 0.2f));
    EXPECT_NEAR(foil.r, foil.b, 40);
    // A stroke from left to right, the scratch point a world unit above the finger.
    eng::Vec2 p = inRect(r, 0.15f, 0.75f);
    s.press(p);
    for (int i = 0; i < 40; ++i) s.moveTo(p += eng::Vec2{14, 0});
    auto during = shot(s, "mode_scratch_during");
    eng::SceneObject* spatula = s.h.find("Canvas/Board/PictureHolder/Spatula", true);
    ASSERT_TRUE(spatula);
    const eng::Rect blade = spatula->rect.screenRect;
    EXPECT_GT(blade.w, 0);
    s.release();
    auto after = shot(s, "mode_scratch_after");
    // Where the brush went the picture shows instead of the foil; elsewhere the foil stays.
    auto* mode = s.mode<ErasureManager>();
    const float up = mode->penOffest.y * eng::Camera::pixelsPerUnit();
    EXPECT_NE(at(*after, {r.x + r.w * 0.5f, r.y + r.h * 0.75f - up - 20}), at(*before, {r.x + r.w * 0.5f, r.y + r.h * 0.75f - up - 20}));
    EXPECT_EQ(at(*after, inRect(r, 0.3f, 0.2f)), foil);
}

TEST(PictureModesLook, PlanksCoverThePictureAndTheCrosshairShows) {
    ModeBoard s([](DataManager& dm) { dm.isMovingAimType = true; });
    s.playMode("Vehicles", GameType::Planks, nullptr, {"car"});
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(0.6);
    auto tex = shot(s, "mode_planks_aiming");
    auto* m = s.mode<PlanksManager>();
    // Wood in the middle of a plank, red on the crosshair's ring.
    const eng::Rgba8 wood = at(*tex, inRect(m->planks[12]->rect.screenRect, 0.5f, 0.6f));
    EXPECT_GT(wood.r, wood.b + 60);
    const eng::Rect ring = m->aimGo->rect.screenRect;
    const eng::Rgba8 red = at(*tex, {ring.x + ring.w * 0.5f, ring.y + ring.h * 0.5f - ring.w * 0.25f});
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 140);
    ASSERT_TRUE(s.h.tap("Canvas/Board/ModeButton"));
    s.h.wait(0.2);
    shot(s, "mode_planks_shot");
}

}  // namespace
