/*
 * Checks which collider lies under a point, how canvas boxes map to world units, and how the
 * camera converts between pixels and world units. The collider tests build small scenes through a
 * shared world fixture and query them with Physics2D. The camera test sets the static screen size
 * directly, and the expected values follow from a view 10 world units high.
 */
#include "engine/physics/Camera.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace eng;
using animtest::WorldFixture;

namespace {
struct Colliders : WorldFixture {
    // A world object at `pos` with a box of `size`, on `layer`.
    BoxCollider2D* box(const char* name, Vec2 pos, Vec2 size, int layer, SceneObject* parent = nullptr) {
        SceneObject* o = World::get().create(name, parent);
        o->rect.anchoredPosition = pos;
        // A layer is an index, while the queries take a bit mask: layer 0 is matched by mask 1 and
        // layer 5 by 1 << 5.
        o->layer = layer;
        auto* c = o->addComponent<BoxCollider2D>();
        c->size = size;
        return c;
    }
};
}  // namespace

TEST_F(Colliders, PointQueryHonoursLayersOrderAndActivity) {
    auto* picture = box("Picture", {0, 0}, {4, 4}, 0);
    // Two planks inside the picture (children lie on top of it), overlapping at x in [0.4, 0.6].
    auto* left = box("Left", {-0.5f, 0}, {2, 1}, 0, picture->object());
    // Boxes are centred on their position, so Left reaches from x = -1.5 to 0.5 and Right from 0.4
    // to 2.6. The point x = 0.5 queried below lies in Right and exactly on Left's edge, which
    // counts as inside.
    auto* right = box("Right", {1.5f, 0}, {2.2f, 1}, 0, picture->object());
    auto* ui = box("Overlay", {0, 1.5f}, {1, 1}, 5);
    // This box and the hidden one lie within the picture, so a query there must fall through to
    // the picture instead of finding nothing.
    auto* off = box("Disabled", {-1.5f, -1.5f}, {1, 1}, 0);
    off->setEnabled(false);
    auto* hidden = box("Hidden", {1.5f, -1.5f}, {1, 1}, 0);
    hidden->object()->setActive(false);

    struct Case {
        Vec2 p;
        int mask;
        Collider2D* want;
    };
    const Case cases[] = {
        {{-1.0f, 0}, Physics2D::kAllLayers, left},
        {{0.5f, 0}, Physics2D::kAllLayers, right},  // both planks: the later sibling is on top
        {{1.8f, 0.2f}, 1, right},
        {{0, -1}, 1, picture},                     // between the planks: the picture itself
        {{0, 1.5f}, Physics2D::kAllLayers, ui},
        {{0, 1.5f}, 1, picture},                   // layer 5 masked out
        {{0, 1.5f}, 1 << 5, ui},
        {{-1.0f, 0}, 1 << 5, nullptr},
        {{-1.5f, -1.5f}, 1, picture},              // a disabled collider is not there
        {{1.5f, -1.5f}, 1, picture},               // nor one on an inactive object
        {{3, 3}, Physics2D::kAllLayers, nullptr},
        {{2, 2}, 1, picture},                      // edges count as inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ") mask " << c.mask);
        EXPECT_EQ(Physics2D::overlapPoint(c.p, c.mask), c.want);
    }
    // Lists each hit from the topmost down: the later sibling, the earlier one, then their parent.
    EXPECT_EQ(Physics2D::overlapPointAll({0.5f, 0}, 1), (std::vector<Collider2D*>{right, left, picture}));
}

TEST_F(Colliders, CanvasCollidersAreInCanvasUnits) {
    // The scaler matches the height, so 1920 canvas units span the view's 10 world units, 192 to
    // one. Position (192, -384) becomes (1, -2). At half scale the 384 by 192 box measures 1 by
    // 0.5 in the world, so its lower left corner is (0.5, -2.25).
    SceneObject* canvas = spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}],
        "children": [{"name": "Picture", "rect": {"pos": [192, -384], "size": [384, 192], "scale": [0.5, 0.5]},
                      "components": [{"type": "BoxCollider2D", "fitRect": true}]}]})");
    auto* c = canvas->find("Picture")->getComponent<BoxCollider2D>();
    // At the reference height one world unit is 192 canvas units; the picture is at half scale.
    EXPECT_EQ(c->effectiveSize(), (Vec2{384, 192}));
    Rect b = c->worldBounds();
    EXPECT_NEAR(b.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.y, -2.25f, 1e-4f);
    EXPECT_NEAR(b.w, 1.f, 1e-4f);
    EXPECT_NEAR(b.h, 0.5f, 1e-4f);
    // The local point is the box's lower left corner before scaling, so it must land on the same
    // corner as the bounds.
    Vec2 corner = c->worldPoint({-192, -96});
    EXPECT_NEAR(corner.x, 0.5f, 1e-4f);
    EXPECT_NEAR(corner.y, -2.25f, 1e-4f);
    EXPECT_EQ(Physics2D::overlapPoint({1, -2}), c);
    // The top edge is at -2 + 0.25 = -1.75, so this point lies just above the box.
    EXPECT_EQ(Physics2D::overlapPoint({1, -1.7f}), nullptr);

    // Rotated a quarter turn, the box stands upright.
    canvas->find("Picture")->rect.rotation = 90;
    EXPECT_EQ(Physics2D::overlapPoint({1, -1.55f}), c);
    EXPECT_EQ(Physics2D::overlapPoint({1.4f, -2}), nullptr);
}

TEST(Camera, ScreenAndWorldRoundTrip) {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{1080, 1920}, Size{540, 960}, Size{1080, 2400}, Size{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        Screen::width = s.w;
        Screen::height = s.h;
        // The view is 10 units high whatever the screen's shape, so a height of 1920 gives 192
        // pixels per unit and the width follows from the aspect ratio.
        float ppu = s.h / 10.f;
        EXPECT_FLOAT_EQ(Camera::pixelsPerUnit(), ppu);
        EXPECT_EQ(Camera::screenToWorldPoint({s.w / 2.f, s.h / 2.f}), (Vec2{0, 0}));
        Vec2 topLeft = Camera::screenToWorldPoint({0, 0});
        EXPECT_FLOAT_EQ(topLeft.x, -s.w / 2.f / ppu);
        // Screen y grows downwards from the top while world y grows upwards, so the top edge is
        // +5.
        EXPECT_FLOAT_EQ(topLeft.y, 5.f);
        // The last point lies outside the screen: the conversion must not clamp, or it wouldn't
        // come back unchanged.
        for (Vec2 p : {Vec2{0, 0}, Vec2{13, 400}, Vec2{float(s.w), float(s.h)}, Vec2{-20, 3000}}) {
            Vec2 back = Camera::worldToScreenPoint(Camera::screenToWorldPoint(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
        }
        Rect v = Camera::visibleWorldRect();
        EXPECT_FLOAT_EQ(v.h, 10.f);
        EXPECT_FLOAT_EQ(v.w, 10.f * s.w / s.h);
    }
    Camera::setOrthographicSize(-1);  // refused, logged
    EXPECT_EQ(Camera::orthographicSize(), 5.f);
    // The screen size is static and outlives this test, so it is set back to 1080 by 1920 for
    // those that follow.
    Screen::width = 1080;
    Screen::height = 1920;
}
