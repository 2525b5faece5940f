/*
 * Sets up particle systems on world objects, steps frames by hand and checks the particles they
 * hold. A burst is born in an update, not when the component is added, so the tests set fields
 * first and run a frame before counting. A newborn particle does not age in its birth frame, which
 * is why times are counted from the frame after it. The last test draws a system into an offscreen
 * renderer and reads pixels back.
 */
#include <set>

#include "engine/anim/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace eng;
using animtest::WorldFixture;

namespace {
struct Particles : WorldFixture {
    void SetUp() override {
        WorldFixture::SetUp();
        // A fixed seed makes the random lifetimes and colours the same in each run. It is set
        // after the base fixture has reset the world.
        ParticleSystem::seedRandom(7);
    }
    // A world object (outside any canvas) at `pos` world units with a burst system on it.
    ParticleSystem* burst(Vec2 pos, int count, MinMax lifetime, bool playOnAwake = true) {
        SceneObject* o = World::get().create("Burst");
        o->rect.anchoredPosition = pos;
        auto* ps = o->addComponent<ParticleSystem>();
        ps->burstCount = count;
        ps->startLifetime = lifetime;
        ps->playOnAwake = playOnAwake;
        return ps;
    }
};
}  // namespace

TEST_F(Particles, BurstComesAtTheNextUpdateSoSettingsMadeAfterCreationApply) {
    SceneObject* o = World::get().create("Firework");
    o->rect.anchoredPosition = {1, 2};
    auto* ps = o->addComponent<ParticleSystem>();  // plays on awake
    ps->burstCount = 12;
    ps->setStartColor(Color{0.2f, 0.4f, 0.6f, 1});
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    frame();
    ASSERT_EQ(ps->particleCount(), 12);
    for (auto& p : ps->particles()) {
        EXPECT_EQ(p.color, (Color{0.2f, 0.4f, 0.6f, 1}));
        EXPECT_EQ(p.position, (Vec2{1, 2}));  // born this frame at the emitter
    }
}

TEST_F(Particles, ParticlesLiveTheirLifetimeAndTheSystemStopsAfterwards) {
    auto* ps = burst({0, 0}, 20, {0.5f, 1.0f});
    frame();
    EXPECT_EQ(ps->particleCount(), 20);
    for (auto& p : ps->particles()) {
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
    }
    // 27 frames are 0.45 s, below the shortest lifetime of 0.5 s. With the next 40 it is about
    // 1.12 s, beyond the longest of 1 s.
    frames(27);  // 0.45 s of age: nobody is old enough yet
    EXPECT_EQ(ps->particleCount(), 20);
    frames(40);  // past the longest lifetime
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(Particles, PoolIsReusedAcrossBursts) {
    auto* ps = burst({0, 0}, 50, {0.2f});
    frame();
    ASSERT_EQ(ps->particleCount(), 50);
    size_t capacity = ps->poolCapacity();
    // An unchanged address and capacity after five more bursts show that the particles' storage
    // was never reallocated.
    const void* storage = ps->particles().data();
    for (int round = 0; round < 5; ++round) {
        // 20 frames are about 0.33 s, so all particles with their 0.2 s lifetime are gone before
        // the next burst.
        frames(20);
        ASSERT_EQ(ps->particleCount(), 0);
        ps->play();
        frame();
        ASSERT_EQ(ps->particleCount(), 50);
    }
    EXPECT_EQ(ps->poolCapacity(), capacity);
    EXPECT_EQ(ps->particles().data(), storage);

    // The pool never grows past maxParticles.
    ps->maxParticles = 60;
    // 50 particles are alive, so only 10 of the 100 asked for fit under the limit of 60.
    ps->emit(100);
    EXPECT_EQ(ps->particleCount(), 60);
}

TEST_F(Particles, ReactivationReplaysLikeAPooledHusk) {
    auto* ps = burst({0, 0}, 5, {0.1f});
    frame();
    EXPECT_EQ(ps->particleCount(), 5);
    ps->object()->setActive(false);
    // Deactivating clears the particles at once, without a frame. Activating plays again by
    // `playOnAwake`, and the burst comes with the next frame.
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->object()->setActive(true);
    frame();
    EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(Particles, MotionFollowsSpeedGravityAndScale) {
    SceneObject* parent = World::get().create("Half");
    parent->rect.localScale = {0.5f, 0.5f};
    SceneObject* o = parent->addChild("Jet");
    auto* ps = o->addComponent<ParticleSystem>();
    ps->burstCount = 1;
    ps->startSpeed = 4;
    ps->emitAngle = 0;  // to the right
    ps->spread = 0;
    ps->gravity = 10;
    ps->startSize = 0.4f;
    ps->startLifetime = 5;
    frame();
    // The first frame only gives birth; this one moves the particle. Speed is 4 * 0.5 = 2 units/s,
    // so 0.5 s gives x = 1. Gravity is 10 * 0.5 = 5, so the vertical speed is -2.5, and the size
    // is 0.4 * 0.5 = 0.2.
    frame(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    // Everything at half scale: 2 units/s to the right, 5 units/s² down.
    EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -2.5f, 1e-4f);
    EXPECT_LT(p.position.y, 0);
    EXPECT_FLOAT_EQ(p.size, 0.2f);
}

TEST_F(Particles, RandomColourLiesBetweenTheTwoAndLoopingRepeatsTheBurst) {
    auto* ps = burst({0, 0}, 30, {10.f});
    ps->startColor = Color{1, 0, 0, 1};
    ps->startColor2 = Color{0, 0, 1, 1};
    ps->randomColor = true;
    ps->looping = true;
    ps->duration = 0.5f;
    frame();
    std::set<float> reds;
    for (auto& p : ps->particles()) {
        // On the line from pure red to pure blue the two channels add up to 1 and green stays 0.
        EXPECT_NEAR(p.color.r + p.color.b, 1.f, 1e-5f);
        EXPECT_EQ(p.color.g, 0.f);
        reds.insert(p.color.r);
    }
    // More than 20 different reds among 30 particles show that the colour is drawn per particle,
    // not per burst.
    EXPECT_GT(reds.size(), 20u);
    // 32 frames are about 0.53 s, just past the 0.5 s cycle. The first 30 live for 10 s, so the
    // second burst makes 60.
    frames(32);  // one more cycle began
    EXPECT_EQ(ps->particleCount(), 60);
    ps->stop();
    EXPECT_FALSE(ps->isEmitting());
    // These frames pass the 1 s mark, where a third burst would have come without the stop.
    frames(30);
    EXPECT_EQ(ps->particleCount(), 60);  // stopping lets the particles alive play out
}

TEST_F(Particles, DrawsTintedDotsWhereTheParticlesAre) {
    Screen::width = 100;
    Screen::height = 200;  // 20 pixels per world unit
    std::string err;
    auto r = Renderer::createHeadless(100, 200, &err);
    ASSERT_TRUE(r) << err;
    // The world's origin is the screen's centre (50, 100): x = 50 - 1.5 * 20 = 20 and, counted
    // from the top, y = 100 - 2.5 * 20 = 50. In the capture that row is 200 - 1 - 50 = 149.
    auto* ps = burst({-1.5f, 2.5f}, 1, {10.f});  // screen (20, 50)
    ps->startSpeed = 0;
    ps->startSize = 1;  // 20 pixels across
    ps->startColor = Color{0, 1, 0, 1};
    ps->fadeOut = false;
    frame();
    r->beginFrame(Color::black());
    ps->draw(*r, DrawContext{});
    auto shot = r->capture();
    r->endFrame();
    // Texture rows run from the bottom: screen y 50 is texture row 149.
    Color centre = shot->getPixel(20, 149);
    EXPECT_GT(centre.g, 0.8f);
    EXPECT_LT(centre.r, 0.1f);
    // Far outside the 20-pixel dot, so the clear colour must be untouched.
    EXPECT_EQ(shot->getPixel(60, 100), Color::black());
    EXPECT_TRUE(ParticleSystem::defaultSprite()->texture());
}
