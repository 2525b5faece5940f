/*
 * Emits, moves and draws particles that live in world space. `play` only sets flags; `simulate`,
 * run by `update` each frame, steps the living particles, then emits the burst and the timed ones,
 * and finally decides whether the system is done. `draw` reads the same pool and converts to
 * screen pixels. Emitting and playing are separate states: a system that does not loop stops
 * emitting after its duration but keeps playing until its last particle is gone.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resources/Registry.h"
#include "engine/ui/Layout.h"

namespace eng {

ENG_REGISTER_COMPONENT(ParticleSystem);

namespace {
// One generator for every particle system, apart from the game's global one, so effects on screen
// never change the sequence the game draws from.
std::mt19937& rng() {
    // The fixed seed gives the same sequence in each run. All systems draw from it, so
    // `seedRandom` affects every one of them.
    static std::mt19937 gen(0x5eed);
    return gen;
}
float uniform(float a, float b) {
    // Equal bounds consume no random number, so turning a fixed value into a range shifts all
    // later draws. Bounds given in the wrong order are swapped below.
    if (a == b) return a;
    std::uniform_real_distribution<float> d(std::min(a, b), std::max(a, b));
    return d(rng());
}
float pick(const MinMax& r) { return uniform(r.min, r.max); }

// Passes the range through the visitor as a `Vec2` and copies it back, so a value the visitor
// changed reaches the field.
void rangeField(FieldVisitor& f, const char* name, MinMax& r) {
    Vec2 v{r.min, r.max};
    f.field(name, v);
    r = {v.x, v.y};
}
}  // namespace

ParticleSystem::ParticleSystem() { raycastTarget = false; }

void ParticleSystem::reflect(FieldVisitor& f) {
    Graphic::reflect(f);
    f.field("duration", duration);
    f.field("looping", looping);
    f.field("playOnAwake", playOnAwake);
    rangeField(f, "startLifetime", startLifetime);
    rangeField(f, "startSpeed", startSpeed);
    rangeField(f, "startSize", startSize);
    f.field("startColor", startColor);
    f.field("startColor2", startColor2);
    f.field("randomColor", randomColor);
    f.field("gravity", gravity);
    f.field("drag", drag);
    f.field("emitAngle", emitAngle);
    f.field("spread", spread);
    f.field("radius", radius);
    f.field("burstCount", burstCount);
    f.field("rateOverTime", rateOverTime);
    f.field("maxParticles", maxParticles);
    f.field("endSizeScale", endSizeScale);
    f.field("fadeOut", fadeOut);
    f.field("unscaledTime", unscaledTime);
    f.field("sprite", sprite);
}

std::shared_ptr<Sprite> ParticleSystem::defaultSprite() {
    static std::shared_ptr<Sprite> dot = [] {
        constexpr int n = 32;
        auto tex = Texture::create(n, n, "ParticleDot");
        std::vector<Rgba8> px(n * n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Measured at pixel centres, so the dot is symmetric: x = 0 gives -0.96875 and x =
                // 31 gives 0.96875.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                // Solid core, soft rim: 1 up to 40% of the radius, smoothly down to 0 at the edge.
                float t = std::clamp((1.f - d) / 0.6f, 0.f, 1.f);
                float a = t * t * (3 - 2 * t);
                px[y * n + x] = {255, 255, 255, Color::toByte(a)};
            }
        tex->setPixels32(px);
        tex->apply();
        auto s = Sprite::whole(tex);
        s->setName("ParticleDot");
        return s;
    }();
    return dot;
}

void ParticleSystem::seedRandom(unsigned seed) { rng().seed(seed); }

// Multiplies the x scales from this object up to, but not including, the world root; y scales play
// no part. An object at 0.5 inside a parent at 2 gives 1.
float ParticleSystem::hierarchyScale() const {
    float s = 1;
    for (const SceneObject* o = object(); o && !o->isWorldRoot(); o = o->parent()) s *= o->rect.localScale.x;
    return s;
}

// The first particles appear in the next `simulate`. Living ones stay, so calling this in
// mid-flight adds a burst to them.
void ParticleSystem::play() {
    playing_ = true;
    emitting_ = true;
    burstPending_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
}

// Without `clearParticles` the living particles go on moving and ageing, since `simulate` steps
// them whatever the flags say.
void ParticleSystem::stop(bool clearParticles) {
    playing_ = false;
    emitting_ = false;
    burstPending_ = false;
    if (clearParticles) clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::setStartColor(Color c) {
    startColor = c;
    randomColor = false;
}

void ParticleSystem::emit(int count) {
    if (!object() || count <= 0) return;
    emit(count, ui::worldPosition(*object()), hierarchyScale());
}

void ParticleSystem::emit(int count, Vec2 origin, float scale) {
    // Lowering `maxParticles` below the living count makes the room negative: nothing is emitted,
    // but no particle is removed.
    int room = std::max(0, maxParticles) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    // Storage at least doubles but stops at `maxParticles`: 10 particles in a capacity of 10, one
    // more wanted and a limit of 15 reserve 15.
    if (particles_.capacity() < particles_.size() + count)
        particles_.reserve(std::min<size_t>(std::max<size_t>(particles_.size() + count, particles_.capacity() * 2),
                                            static_cast<size_t>(std::max(0, maxParticles))));
    constexpr float deg = std::numbers::pi_v<float> / 180.f;
    for (int i = 0; i < count; ++i) {
        Particle p;
        // `spread` is the full width of the cone: angle 90 with spread 30 gives 75 to 105 degrees.
        float a = (emitAngle + uniform(-0.5f, 0.5f) * spread) * deg;
        Vec2 dir{std::cos(a), std::sin(a)};
        p.position = origin;
        if (radius > 0) {
            float ra = uniform(0, 2 * std::numbers::pi_v<float>);
            // The square root spreads the points evenly over the disc; without it half of them
            // would land in the inner quarter of its area.
            float rr = radius * std::sqrt(uniform(0, 1)) * scale;
            p.position += Vec2{std::cos(ra), std::sin(ra)} * rr;
        }
        p.velocity = dir * (pick(startSpeed) * scale);
        // The lower bound keeps `age / lifetime` in `draw` from dividing by zero.
        p.lifetime = std::max(1e-3f, pick(startLifetime));
        p.size = std::max(0.f, pick(startSize)) * scale;
        p.color = randomColor ? lerp(startColor, startColor2, uniform(0, 1)) : startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0) dt = 0;
    float scale = hierarchyScale();
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Swap-remove: the pool keeps its storage.
            p = particles_.back();
            particles_.pop_back();
            // `i` stays put, because the particle just moved into this slot has not been stepped
            // yet.
            continue;
        }
        p.velocity.y -= gravity * scale * dt;
        // The factor stops at 0: drag 20 with dt 0.1 would otherwise give -1 and reverse the
        // motion.
        if (drag > 0) p.velocity = p.velocity * std::max(0.f, 1.f - drag * dt);
        p.position += p.velocity * dt;
        ++i;
    }
    if (emitting_ && object()) {
        Vec2 origin = ui::worldPosition(*object());
        if (burstPending_) {
            burstPending_ = false;
            emit(burstCount, origin, scale);
        }
        // Carries the fraction over: a rate of 30 at dt 0.02 adds 0.6, so the first frame emits
        // none and the second one, leaving 0.2. Particles that find no room in the pool are
        // dropped, not made up for later.
        rateCarry_ += std::max(0.f, rateOverTime) * dt;
        int n = static_cast<int>(rateCarry_);
        rateCarry_ -= n;
        emit(n, origin, scale);
        cycleTime_ += dt;
        float cycle = std::max(duration, 1e-3f);
        if (cycleTime_ >= cycle) {
            if (looping) {
                // Keeps the time past the end, so 1.02 in a cycle of 1 goes on from 0.02. The new
                // burst follows in the next call, and a step spanning several cycles releases just
                // one.
                cycleTime_ = std::fmod(cycleTime_, cycle);
                burstPending_ = true;
            } else {
                emitting_ = false;
            }
        }
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::onEnable() {
    if (playOnAwake) {
        clear();
        play();
    }
}

void ParticleSystem::onDisable() { stop(true); }

void ParticleSystem::update() { simulate(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

void ParticleSystem::draw(Renderer& renderer, const DrawContext& ctx) {
    if (particles_.empty()) return;
    const Sprite& sp = sprite ? *sprite : *defaultSprite();
    if (!sp.texture()) return;
    const Color tint = drawColor(ctx);
    const float ppu = Screen::pixelsPerWorldUnit();
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        float px = p.size * lerp(1.f, endSizeScale, life) * ppu;
        // Tiny or nearly transparent particles are only left undrawn; they still age and count
        // towards `maxParticles`.
        if (px <= 0.25f) continue;
        Color c = p.color * tint;
        if (fadeOut) c.a *= 1.f - life;
        if (c.a <= 0.002f) continue;
        Vec2 s = Screen::worldToScreen(p.position);
        renderer.drawSprite(sp, Rect{s.x - px * 0.5f, s.y - px * 0.5f, px, px}, c);
    }
}

}  // namespace eng
