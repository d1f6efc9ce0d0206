// ParticleSystem: emission cycles with bursts and a steady rate, particle motion under gravity,
// and colour over lifetime.
#include "engine_api/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine_api/object.h"
#include "engine_api/world.h"

namespace engine {

namespace {
// Emits, moves and ages particles. play starts a cycle through startPlaying, and lateUpdate then
// feeds each frame's time to simulate, which advances the living particles before emitting new
// ones through emit and emitOne. playing_ and emitting_ are separate because a non-looping effect
// stops emitting at the end of its cycle but plays on until its last particle dies. Random draws
// share one generator, created on first use from the name unless a seed was set.
constexpr float kGravity = 9.81f;
constexpr int kParticleCeiling = 100000;  // no effect needs more; keeps a bad setting from eating memory
// Bounds the catch-up after a long step. At the shortest cycle of 0.01 s this covers 10 s;
// emission for the time beyond is dropped.
constexpr int kMaxCyclesPerStep = 1000;

std::uint64_t nameSeed(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a: stable across platforms and runs
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Equal ends take nothing from the generator, so turning a constant into a range shifts the draws
// that follow it.
float draw(Random& rng, FloatRange r) {
    if (!std::isfinite(r.min) || !std::isfinite(r.max)) return 0;
    return r.min == r.max ? r.min : rng.range(r.min, r.max);
}

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

void ParticleSystem::setColorOverLifetime(Gradient g) {
    colorOverLifetime_ = std::move(g);
    colorOverLifetimeEnabled_ = true;
}

void ParticleSystem::setRandomSeed(std::uint64_t seed) { random_ = std::make_unique<Random>(seed); }

Random& ParticleSystem::rng() {
    if (!random_) random_ = std::make_unique<Random>(nameSeed(name()));
    return *random_;
}

void ParticleSystem::play(bool withChildren) {
    // A system already playing is not restarted, though its children may still be started below.
    if (!playing_ && isActiveAndEnabled()) startPlaying(true);
    if (!withChildren) return;
    // One effect, one trace line: the parts of a compound effect start silently.
    for (ParticleSystem* ps : object().getComponentsInChildren<ParticleSystem>(true))
        if (ps != this && !ps->playing_ && ps->isActiveAndEnabled()) ps->startPlaying(false);
}

void ParticleSystem::startPlaying(bool traced) {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    if (traced) world().trace().emit("particles", {{"obj", name()}});
    // Bursts at time 0 are fired here because simulate only fires those strictly later than the
    // start of its step.
    for (const ParticleBurst& b : bursts)
        if (b.time <= 0) emit(b.count);
}

// Without clearParticles the living particles stay, and simulate goes on moving and ageing them
// until they expire.
void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    playing_ = false;
    emitting_ = false;
    if (clearParticles) particles_.clear();
    if (!withChildren) return;
    for (ParticleSystem* ps : object().getComponentsInChildren<ParticleSystem>(true))
        if (ps != this) ps->stop(false, clearParticles);
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    const int cap = std::clamp(maxParticles, 0, kParticleCeiling);
    for (int i = 0; i < count && particleCount() < cap; ++i) emitOne();
}

void ParticleSystem::emitOne() {
    Random& r = rng();
    // A direction within the spread of local up: cos(theta) uniform gives an even spread.
    const float spread = std::clamp(std::isfinite(spreadAngle) ? spreadAngle : 180.0f, 0.0f, 180.0f) * kDegToRad;
    // A spread of 0 gives cosTheta 1, straight up; 90 degrees draws it from 0 to 1, the upper
    // half-sphere.
    const float cosTheta = r.range(std::cos(spread), 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = r.range(0.0f, 2 * std::numbers::pi_v<float>);
    const Vec3 dir{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};
    const float radius = std::isfinite(shapeRadius) ? std::max(0.0f, shapeRadius) : 0.0f;

    Particle p;
    // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, which
    // encloses an eighth of the volume.
    p.position = dir * (radius * std::cbrt(r.value()));
    p.velocity = dir * draw(r, startSpeed);
    // The minimum keeps the division by lifetime in colorOf well defined, even when draw returns 0
    // for a bad range.
    p.lifetime = std::max(0.001f, draw(r, startLifetime));
    p.size = std::max(0.0f, draw(r, startSize));
    p.startColor = startColor;
    // World particles are placed once, at birth, and do not follow the object later. Local ones
    // are transformed on reading, in worldPositionOf.
    if (simulationSpace == SimulationSpace::World) {
        p.position = object().transformPoint(p.position);
        p.velocity = object().rotation() * p.velocity;
    }
    particles_.push_back(p);
}

void ParticleSystem::simulate(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;

    Vec3 gravity{0, -kGravity * (std::isfinite(gravityModifier) ? gravityModifier : 0.0f), 0};
    // Turned into the object's frame so that gravity still points down in the world when the
    // object is rotated.
    if (simulationSpace == SimulationSpace::Local) gravity = object().rotation().inverse() * gravity;
    // Runs before emission, so particles born in this call start at age 0 and first move in the
    // next one.
    std::erase_if(particles_, [&](Particle& p) {
        p.age += seconds;
        if (p.age >= p.lifetime) return true;
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        return false;
    });

    const float cycle = std::max(0.01f, std::isfinite(duration) ? duration : 1.0f);
    const float rate = std::isfinite(rateOverTime) ? std::max(0.0f, rateOverTime) : 0.0f;
    float remaining = seconds;
    for (int cycles = 0; playing_ && emitting_ && remaining > 0 && cycles < kMaxCyclesPerStep;) {
        // A step never crosses the cycle's end. With duration 1, cycleTime_ 0.9 and 0.3 s to go, a
        // looping system takes 0.1 and then 0.2.
        const float step = std::min(remaining, cycle - cycleTime_);
        const float from = cycleTime_, to = cycleTime_ + step;
        // Excluding from and including to makes a burst on the border of two steps fire once, not
        // twice.
        for (const ParticleBurst& b : bursts)
            if (b.time > from && b.time <= to) emit(b.count);
        // The fraction is carried over so that low rates are not lost: rate 10 over 0.25 s gives
        // 2.5, so 2 are emitted and 0.5 waits.
        rateCarry_ += rate * step;
        const int due = static_cast<int>(std::floor(rateCarry_));
        rateCarry_ -= static_cast<float>(due);
        emit(due);
        cycleTime_ = to;
        remaining -= step;
        if (cycleTime_ < cycle) break;
        if (!loop) {
            emitting_ = false;
            break;
        }
        ++cycles;
        cycleTime_ = 0;
        for (const ParticleBurst& b : bursts)
            if (b.time <= 0) emit(b.count);
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::colorOf(const Particle& p) const {
    if (!colorOverLifetimeEnabled_) return p.startColor;
    // The gradient tints the start colour by the fraction of life passed: age 1 of lifetime 4
    // samples it at 0.25.
    return multiply(p.startColor, colorOverLifetime_.evaluate(p.lifetime > 0 ? p.age / p.lifetime : 1.0f));
}

Vec3 ParticleSystem::worldPositionOf(const Particle& p) const {
    return simulationSpace == SimulationSpace::Local ? object().transformPoint(p.position) : p.position;
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::lateUpdate() { simulate(world().time().deltaTime); }

}  // namespace engine
