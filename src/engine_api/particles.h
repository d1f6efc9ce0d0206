// Particle effects: a system that emits bursts and a steady stream of particles, moves them
// and colours them over their lifetime, so that a renderer can draw them as billboards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine_api/component.h"
#include "engine_api/material.h"
#include "engine_api/math.h"
#include "engine_api/random.h"

namespace engine {

/// A colour key of a gradient: the colour at `time` (0 to 1).
struct GradientColorKey {
    /// The colour (its alpha is not used; alpha keys give the opacity).
    Color color;
    /// Position along the gradient, 0 to 1.
    float time = 0;
};

/// An opacity key of a gradient: the alpha at `time` (0 to 1).
struct GradientAlphaKey {
    /// Opacity, 0 to 1.
    float alpha = 1;
    /// Position along the gradient, 0 to 1.
    float time = 0;
};

/// A colour that changes from 0 to 1 (over a particle's life): colour keys and opacity keys,
/// each blended linearly between neighbouring keys and held flat before the first and after the
/// last. Without keys it is opaque white.
class Gradient {
public:
    /// Opaque white.
    Gradient() = default;
    /// Replaces the keys. Key times are clamped to 0..1 and the keys sorted by time; keys with
    /// non-finite values are dropped.
    void setKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    /// The colour keys, by time.
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    /// The opacity keys, by time.
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    /// The colour at `t` (clamped to 0..1), with the alpha from the opacity keys.
    Color evaluate(float t) const;
    /// Two colour keys (`from` at 0, `to` at 1) and two opacity keys (`alphaFrom` at 0, `alphaTo`
    /// at 1).
    static Gradient twoKey(Color from, Color to, float alphaFrom = 1, float alphaTo = 1);

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

/// A range of floats a value is drawn from, uniformly; min = max gives a constant.
struct FloatRange {
    /// Lower end.
    float min = 1;
    /// Upper end.
    float max = 1;
};

/// One live particle.
struct Particle {
    /// Position: relative to the system's object in local simulation, else in the world.
    Vec3 position;
    /// Velocity in units per second, in the same space as the position.
    Vec3 velocity;
    /// Seconds since it was emitted.
    float age = 0;
    /// Seconds it lives in all.
    float lifetime = 1;
    /// Diameter of its billboard in world units.
    float size = 0.1f;
    /// Its colour at emission (before the colour over lifetime).
    Color startColor;
};

/// Where particles live once emitted.
enum class SimulationSpace {
    /// They move with the system's object.
    Local,
    /// They stay where they were emitted when the object moves.
    World,
};

/// A number of particles emitted at once, `time` seconds into each cycle.
struct ParticleBurst {
    /// Seconds from the start of the cycle.
    float time = 0;
    /// How many particles (negative counts as 0).
    int count = 0;
};

/// A particle effect. Particles leave the object's position in random directions within
/// `spreadAngle` of the object's up (+y), at `startSpeed`, and live `startLifetime` seconds.
///
/// Playing: `play()` starts a cycle of `duration` seconds (repeated when `loop` is on) in which
/// the bursts fire at their times and `rateOverTime` particles per second are emitted. A system
/// that is already playing is left as it is; one that is off (disabled, or its object hidden)
/// does not start. A non-looping system stops emitting at the end of
/// its cycle and stops playing when its last particle dies. `stop()` stops emitting at once;
/// live particles finish their lives unless it is asked to clear them. Starting to play traces
/// `{"ev":"particles","obj":name}`.
///
/// Simulation runs in the late update, on game time, while the component is active and
/// enabled. Random draws come from the system's own generator (seeded from its object's name
/// unless `setRandomSeed` is called), so effects never disturb the game's random sequence.
class ParticleSystem : public Component {
public:
    /// Seconds of one emission cycle (at least 0.01). Default 1.
    float duration = 1;
    /// Repeats the cycle while playing. Default false.
    bool loop = false;
    /// Starts playing when the component is first enabled. Default false.
    bool playOnAwake = false;
    /// Lifetime of a new particle in seconds. Default 1.
    FloatRange startLifetime{1, 1};
    /// Speed of a new particle in units per second. Default 2.
    FloatRange startSpeed{2, 2};
    /// Size of a new particle in world units. Default 0.1.
    FloatRange startSize{0.1f, 0.1f};
    /// Colour of a new particle. Default opaque white.
    Color startColor;
    /// Particles emitted per second while emitting. Default 0.
    float rateOverTime = 0;
    /// Bursts within each cycle.
    std::vector<ParticleBurst> bursts;
    /// Largest angle in degrees between a new particle's direction and the object's up: 0 is a
    /// straight jet, 90 a hemisphere, 180 every direction. Default 180.
    float spreadAngle = 180;
    /// Radius around the object's position that particles start within. Default 0.
    float shapeRadius = 0;
    /// Multiple of the world's gravity (9.81 down) that pulls the particles. Default 0.
    float gravityModifier = 0;
    /// The most particles alive at once; emission beyond it is dropped. Default 1000.
    int maxParticles = 1000;
    /// Where the particles live. Default Local.
    SimulationSpace simulationSpace = SimulationSpace::Local;
    /// The material the billboards are drawn with (null: a plain white soft dot).
    std::shared_ptr<Material> material;

    /// The colour over lifetime; it applies only while enabled.
    const Gradient& colorOverLifetime() const { return colorOverLifetime_; }
    /// Sets the colour over lifetime and turns it on.
    void setColorOverLifetime(Gradient g);
    /// Whether the colour over lifetime applies. Default false.
    bool colorOverLifetimeEnabled() const { return colorOverLifetimeEnabled_; }
    /// Turns the colour over lifetime on or off.
    void setColorOverLifetimeEnabled(bool on) { colorOverLifetimeEnabled_ = on; }

    /// Starts playing (see the class comment); with `withChildren` the particle systems of the
    /// object's descendants start too.
    void play(bool withChildren = true);
    /// Stops emitting; with `clearParticles` the live particles go at once.
    void stop(bool withChildren = true, bool clearParticles = false);
    /// Removes every live particle.
    void clear();
    /// Emits `count` particles now, playing or not (within `maxParticles`).
    void emit(int count);
    /// Advances the effect by `seconds` of game time (the late update calls this every frame).
    void simulate(float seconds);

    /// True from `play()` until `stop()`, or until a non-looping cycle has ended and its last
    /// particle has died.
    bool isPlaying() const { return playing_; }
    /// True while the current cycle still emits.
    bool isEmitting() const { return playing_ && emitting_; }
    /// True while playing or while particles are alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    /// Seconds into the current cycle.
    float time() const { return cycleTime_; }

    /// The live particles, oldest first.
    const std::vector<Particle>& particles() const { return particles_; }
    /// Number of live particles.
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// A particle's colour now: its start colour times the colour over lifetime at age/lifetime.
    Color colorOf(const Particle& p) const;
    /// A particle's position in the world.
    Vec3 worldPositionOf(const Particle& p) const;

    /// Restarts the system's random sequence from `seed`.
    void setRandomSeed(std::uint64_t seed);

protected:
    /// Starts playing when `playOnAwake` is set (each time the component comes on).
    void onEnable() override;
    /// Advances the simulation by the frame time.
    void lateUpdate() override;

private:
    void startPlaying(bool traced);
    void emitOne();
    Random& rng();
    Gradient colorOverLifetime_;
    bool colorOverLifetimeEnabled_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
    std::vector<Particle> particles_;
    std::unique_ptr<Random> random_;
};

}  // namespace engine
