// Particle systems: gradients, bursts, rates, lifetimes, play and stop, colour over lifetime,
// simulation space, and their trace line.
#include <cmath>

#include <gtest/gtest.h>

#include "test_world.h"
#include "engine_api/object.h"
#include "engine_api/particles.h"

using namespace engine;

namespace {

// Plays and emits particles in a small world stepped by hand, then reads back counts, colours,
// positions and trace lines; gradients are first tested on their own. A test sets the system's
// public fields, starts it with play() or adds particles directly with emit(), and moves time on
// with run(). Particles from emit() age and fall without play() being called. Long lifetimes in
// the counting tests keep deaths from disturbing the totals.
void expectColor(Color got, Color want, float tol = 1e-4f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

// Each test gets a new fixture, and so a new world. The members are built in the order written,
// each from the one before, so w must stay first and obj before ps.
class ParticlesTest : public ::testing::Test {
protected:
    testworld::TestWorld w = testworld::makeWorld();
    Object& obj = w->createObject("WaterExplosion");
    ParticleSystem& ps = obj.addComponent<ParticleSystem>();

    int playedLines() const { return static_cast<int>(w->trace().linesOf("particles").size()); }
    void run(double seconds) { w->runFor(seconds, testworld::kStep); }
};

}  // namespace

TEST(Gradient, TwoKeysBlendColourAndOpacity) {
    const Color pecolor{0.8f, 0.4f, 0.2f, 1};
    Gradient g;
    // Colour and opacity have separate key lists, each entry being a value and its time. Both
    // colour keys are equal, so only opacity moves: at 0.25 it is 1 - 0.25 = 0.75.
    g.setKeys({{pecolor, 0}, {pecolor, 1}}, {{1, 0}, {0, 1}});
    expectColor(g.evaluate(0), {0.8f, 0.4f, 0.2f, 1});
    expectColor(g.evaluate(0.25f), {0.8f, 0.4f, 0.2f, 0.75f});
    expectColor(g.evaluate(1), {0.8f, 0.4f, 0.2f, 0});
    // Outside 0..1 holds the ends.
    expectColor(g.evaluate(-3), {0.8f, 0.4f, 0.2f, 1});
    expectColor(g.evaluate(7), {0.8f, 0.4f, 0.2f, 0});

    const Gradient h = Gradient::twoKey({1, 0, 0, 1}, {0, 0, 1, 1});
    expectColor(h.evaluate(0.5f), {0.5f, 0, 0.5f, 1});
    expectColor(Gradient().evaluate(0.3f), {1, 1, 1, 1});
}

TEST(Gradient, KeysAreSortedAndClamped) {
    Gradient g;
    // The time 1.5 is pulled back to 1 and the key whose time is not a number is dropped, which
    // leaves red at 0 and blue at 1. Halfway that blends to (0.5, 0, 0.5), with the opacity of 0.5
    // from its single key.
    g.setKeys({{{0, 0, 1, 1}, 1.5f}, {{1, 0, 0, 1}, 0}, {{0, 1, 0, 1}, std::nanf("")}}, {{0.5f, 0.5f}});
    ASSERT_EQ(g.colorKeys().size(), 2u);
    EXPECT_EQ(g.colorKeys()[0].time, 0);
    EXPECT_EQ(g.colorKeys()[1].time, 1);
    expectColor(g.evaluate(0.5f), {0.5f, 0, 0.5f, 0.5f});
}

TEST_F(ParticlesTest, BurstsFireAtTheirTimeAndPlayIsTracedOnce) {
    ps.startLifetime = {5, 5};
    ps.duration = 2;
    ps.bursts = {{0, 10}, {0.5f, 4}};
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 10);  // the burst at 0 comes with the play
    ASSERT_EQ(playedLines(), 1);
    EXPECT_EQ(w->trace().linesOf("particles")[0]["obj"], "WaterExplosion");

    // The checks fall at 0.4 and 0.6, either side of the burst at 0.5, so the result does not hang
    // on which step reaches it.
    run(0.4);
    EXPECT_EQ(ps.particleCount(), 10);
    run(0.2);
    EXPECT_EQ(ps.particleCount(), 14);

    // Playing again while it plays changes nothing and is not a new effect.
    ps.play();
    EXPECT_EQ(ps.particleCount(), 14);
    EXPECT_EQ(playedLines(), 1);
}

TEST_F(ParticlesTest, NonLoopingSystemStopsWhenItsLastParticleDies) {
    ps.duration = 0.5f;
    ps.startLifetime = {1, 1};
    ps.bursts = {{0, 6}};
    ps.play();
    // At 0.6 the duration of 0.5 is over but the particles live until 1, so emission has ended
    // while the system still counts as playing. By 1.1 they are dead and it stops by itself.
    run(0.6);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 6);
    run(0.5);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isAlive());

    // It can play again afterwards, and that is traced again.
    ps.play();
    EXPECT_EQ(ps.particleCount(), 6);
    EXPECT_EQ(playedLines(), 2);
}

TEST_F(ParticlesTest, LoopingSystemBurstsEveryCycleUntilStopped) {
    ps.duration = 0.25f;
    ps.loop = true;
    ps.startLifetime = {10, 10};
    ps.bursts = {{0, 2}};
    ps.play();
    // The next cycle would start at 1.0, so 0.9 leaves room for exactly four bursts of two.
    run(0.9);
    EXPECT_EQ(ps.particleCount(), 8);  // at 0, 0.25, 0.5 and 0.75
    ps.stop();
    // After an explicit stop the system no longer counts as playing even with live particles,
    // unlike one that runs out by itself.
    EXPECT_FALSE(ps.isPlaying());
    run(1.0);
    EXPECT_EQ(ps.particleCount(), 8);  // no more emission, but the live ones stay
    EXPECT_TRUE(ps.isAlive());
    ps.stop(true, true);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticlesTest, RateAndCapLimitEmission) {
    ps.duration = 5;
    ps.startLifetime = {10, 10};
    ps.rateOverTime = 30;
    ps.play();
    run(1.0);
    EXPECT_NEAR(ps.particleCount(), 30, 1);
    ps.maxParticles = 40;
    // About 30 are alive, so only some 10 of the 100 fit under the cap of 40.
    ps.emit(100);
    EXPECT_EQ(ps.particleCount(), 40);
    ps.bursts = {{0, -5}};
    ps.clear();
    ps.stop();
    // The stop is needed because play() on a playing system does nothing. No time passes before
    // the count is read, so the rate adds nothing and the negative burst must count as none.
    ps.play();
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticlesTest, ColourOverLifetimeFadesEachParticle) {
    ps.startColor = {1, 1, 1, 1};
    ps.startLifetime = {1, 1};
    ps.startSpeed = {0, 0};
    ps.duration = 2;
    ps.bursts = {{0, 3}};
    const Color pecolor{0.2f, 0.6f, 1.0f, 1};
    Gradient cc;
    cc.setKeys({{pecolor, 0}, {pecolor, 1}}, {{1, 0}, {0, 1}});
    ps.setColorOverLifetime(cc);
    EXPECT_TRUE(ps.colorOverLifetimeEnabled());
    ps.play();
    run(0.5);
    ASSERT_EQ(ps.particleCount(), 3);
    // Half of a one second life gives opacity 0.5. Opacity falls by 1 a second, so the tolerance
    // allows the age to be off by 0.02 seconds.
    for (const Particle& p : ps.particles()) expectColor(ps.colorOf(p), {0.2f, 0.6f, 1.0f, 0.5f}, 0.02f);
    ps.setColorOverLifetimeEnabled(false);
    // The colour is worked out when asked for, so turning the gradient off shows at once on
    // particles already alive.
    expectColor(ps.colorOf(ps.particles()[0]), {1, 1, 1, 1});
}

TEST_F(ParticlesTest, ParticlesSpreadWithinTheirAngleAndFall) {
    ps.startSpeed = {3, 3};
    ps.startLifetime = {5, 5};
    ps.spreadAngle = 30;
    ps.emit(200);
    for (const Particle& p : ps.particles()) {
        EXPECT_NEAR(p.velocity.length(), 3, 1e-4f);
        // With speed 3, y / 3 is the cosine of the angle to straight up, which must be at least
        // cos 30°, about 0.866.
        EXPECT_GE(p.velocity.y / 3, std::cos(30 * kDegToRad) - 1e-4f);
    }
    // Without this, particles()[0] below could be one of the 200 moving ones instead of the one
    // dropped from rest.
    ps.clear();

    ps.startSpeed = {0, 0};
    ps.gravityModifier = 1;
    ps.emit(1);
    run(1.0);
    // Dropped from rest: about ½ g t² after one second (the frame stepping adds a little).
    EXPECT_NEAR(ps.particles()[0].position.y, -0.5f * 9.81f, 0.15f);
}

TEST_F(ParticlesTest, LocalParticlesMoveWithTheObjectWorldOnesStayBehind) {
    ps.startSpeed = {0, 0};
    ps.startLifetime = {5, 5};
    ps.emit(1);
    Object& other = w->createObject("trail");
    auto& worldPs = other.addComponent<ParticleSystem>();
    worldPs.simulationSpace = SimulationSpace::World;
    worldPs.startSpeed = {0, 0};
    worldPs.startLifetime = {5, 5};
    other.setPosition({1, 0, 0});
    // Emitted after the object was placed at x = 1, so that is the spot this particle must keep
    // when the object moves on.
    worldPs.emit(1);

    obj.setPosition({0, 0, 10});
    other.setPosition({1, 0, 10});
    EXPECT_EQ(ps.worldPositionOf(ps.particles()[0]), (Vec3{0, 0, 10}));
    EXPECT_EQ(worldPs.worldPositionOf(worldPs.particles()[0]), (Vec3{1, 0, 0}));
}

TEST_F(ParticlesTest, PlayReachesChildSystemsAndPlayOnAwake) {
    Object& child = w->createObject("sparks", &obj);
    auto& childPs = child.addComponent<ParticleSystem>();
    ps.play();
    EXPECT_TRUE(childPs.isPlaying());
    EXPECT_EQ(playedLines(), 1);  // one effect, one line
    ps.stop();
    EXPECT_FALSE(childPs.isPlaying());
    ps.play(false);
    EXPECT_FALSE(childPs.isPlaying());
    EXPECT_EQ(playedLines(), 2);

    // A hidden effect does not start, and says nothing.
    obj.setActive(false);
    // Ends the play from above, so that the check below can only be about the call made while
    // hidden. That call is dropped, not saved up for when the object shows again.
    ps.stop();
    ps.play();
    obj.setActive(true);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(playedLines(), 2);

    Object& auto_ = w->createObject("ambient");
    // Hidden before the component is added, so that playOnAwake is already set when the object is
    // first shown.
    auto_.setActive(false);
    auto& autoPs = auto_.addComponent<ParticleSystem>();
    autoPs.playOnAwake = true;
    EXPECT_FALSE(autoPs.isPlaying());
    auto_.setActive(true);
    EXPECT_TRUE(autoPs.isPlaying());
}

TEST_F(ParticlesTest, EffectsKeepTheirOwnRandomSequence) {
    // Same name, same particles; and the world's random sequence is untouched by effects.
    auto other = testworld::makeWorld();
    auto& twin = other->createObject("WaterExplosion").addComponent<ParticleSystem>();
    // The first value of a fresh world stands for what w should still give if emitting drew
    // nothing from its sequence.
    const float before = testworld::makeWorld()->random().value();
    ps.emit(5);
    twin.emit(5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ps.particles()[i].velocity, twin.particles()[i].velocity);
    EXPECT_EQ(w->random().value(), before);
}
