// Particle bursts drawn by the UI pass as tinted sprites (fireworks, puffs, husks, rain).
//
// Units: positions, speeds, sizes, the spawn radius and gravity are world units (10 on screen from
// bottom to top), multiplied by the product of the local scales of the object and its ancestors, so
// an effect created at scale 0.5 is half as big, as fast and as wide. Angles are degrees,
// counter-clockwise, 0 pointing right. Times are seconds of game time (unscaled with `unscaledTime`).
//
// Emission: a cycle lasts `duration`; at its start `burstCount` particles are emitted, and
// `rateOverTime` per second during it. A `looping` system starts the next cycle when one ends; a
// non-looping one stops emitting after one cycle and stops playing once its last particle died.
// Particles leave from the object's world position (anywhere within `radius`), in a direction within
// `spread` degrees around `emitAngle`, with a speed from `startSpeed`, a lifetime from
// `startLifetime`, a size from `startSize` (ranges: [min, max], uniform), and `startColor` — or a
// uniform pick between `startColor` and `startColor2` when `randomColor` is on. They fall with
// `gravity` (units/s² downwards), slow down with `drag` (fraction of speed lost per second), shrink or
// grow to `endSizeScale` times their size, and fade out when `fadeOut` is on. Particles move in world
// space: moving the emitter does not move particles already emitted.
//
// `play()` starts a cycle; the particles of its burst are made at the system's next update, so
// settings changed right after creating or playing it (a start colour) apply to them. With
// `playOnAwake` each enabling plays the system from the start; disabling stops it and removes its
// particles. The graphic's `color` tints every particle; the sprite defaults to a soft white dot.
//
// Storage is pooled: particles live in one array whose capacity only grows (up to `maxParticles`),
// so steady bursts allocate nothing.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Sprite;

struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    constexpr bool operator==(const MinMax&) const = default;
};

class ParticleSystem : public Graphic {
    ENG_COMPONENT(ParticleSystem)
public:
    struct Particle {
        Vec2 position;   // world units
        Vec2 velocity;   // world units per second
        float age = 0, lifetime = 1;
        float size = 0.1f;  // world units, at birth
        Color color;
    };

    ParticleSystem();

    // --- authored
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    MinMax startLifetime{1};
    MinMax startSpeed{2};
    MinMax startSize{0.1f};
    Color startColor = Color::white();
    Color startColor2 = Color::white();
    bool randomColor = false;
    float gravity = 0;
    float drag = 0;
    float emitAngle = 90;
    float spread = 360;
    float radius = 0;
    int burstCount = 10;
    float rateOverTime = 0;
    int maxParticles = 1000;
    float endSizeScale = 1;
    bool fadeOut = true;
    bool unscaledTime = false;
    std::shared_ptr<Sprite> sprite;  // null: the soft dot

    void reflect(FieldVisitor& f) override;

    // --- control
    // Starts a cycle (restarts emission if it was playing). Particles alive stay.
    void play();
    // Stops emitting; particles alive play out unless `clear`.
    void stop(bool clearParticles = false);
    // Removes every particle at once.
    void clear();
    // Emits `count` particles now, from the current world position (even when not playing).
    void emit(int count);
    // One colour for every new particle (turns `randomColor` off).
    void setStartColor(Color c);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Playing or with particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    size_t poolCapacity() const { return particles_.capacity(); }
    // Seconds into the current cycle.
    float cycleTime() const { return cycleTime_; }

    // Advances the simulation by `dt` seconds (the every-frame update calls it).
    void simulate(float dt);

    void draw(Renderer& renderer, const DrawContext& ctx) override;
    bool hitTest(Vec2) const override { return false; }

    // The soft round dot used when no sprite is set (made once, in code).
    static std::shared_ptr<Sprite> defaultSprite();
    // Restarts the random sequence shared by all particle systems (tests).
    static void seedRandom(unsigned seed);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void emit(int count, Vec2 origin, float scale);
    float hierarchyScale() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool burstPending_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
};

}  // namespace eng
