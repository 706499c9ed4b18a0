// Particle systems: emission, ageing, movement and their limits.

#include "MediaTestSupport.h"

namespace ZavikBasicMediaTests {
namespace {

// One particle's state as the test hook reports it. The fields start at zero, so a failed read
// leaves a particle at rest at the origin rather than garbage.
struct Particle {
    double x = 0, y = 0, velocityX = 0, velocityY = 0;
};

// Reads particle index of system. If the index is at or beyond the count, the hook returns false:
// EXPECT_TRUE then records a non-fatal failure and the zeroed Particle is still returned, so the
// test carries on.
Particle Get(long long system, long long index) {
    Particle particle;
    EXPECT_TRUE(ZavikBasicRuntimeTest_GetParticle(system, index, &particle.x, &particle.y, &particle.velocityX, &particle.velocityY));
    return particle;
}

// Frees m_system after each test. A test that frees its own system must set m_system back to 0,
// which TearDown then passes to the free call; the last test shows that freeing 0 is accepted
// without a runtime error.
class ParticleTest : public ::testing::Test {
protected:
    void TearDown() override { ZavikBasicRuntime_FreeParticleSystem(m_system); }

    // A system whose particles all move the same way: speed and direction fixed.
    long long Uniform(long long capacity, double speed, double direction) {
        // Equal minimum and maximum for speed and direction give every particle the same velocity.
        // A 10 s life keeps them all alive through the short updates these tests run.
        m_system = ZavikBasicRuntime_CreateParticleSystem(capacity);
        ZavikBasicRuntime_SetParticleSpeed(m_system, speed, speed);
        ZavikBasicRuntime_SetParticleDirection(m_system, direction, direction);
        ZavikBasicRuntime_SetParticleLife(m_system, 10, 10);
        return m_system;
    }

    long long m_system = 0;
};

// Emission adds to the count but stops at the capacity: 30 and then 100 more in a capacity-100
// system gives 100, not 130. Zero and negative counts add nothing, and clearing frees all the room
// again.
TEST_F(ParticleTest, EmissionCountsUpToTheCapacity) {
    m_system = ZavikBasicRuntime_CreateParticleSystem(100);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 0);
    ZavikBasicRuntime_EmitParticles(m_system, 30, 10, 10);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 30);
    ZavikBasicRuntime_EmitParticles(m_system, 0, 10, 10);
    ZavikBasicRuntime_EmitParticles(m_system, -5, 10, 10);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 30);
    ZavikBasicRuntime_EmitParticles(m_system, 100, 10, 10);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 100);
    ZavikBasicRuntime_ClearParticles(m_system);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 0);
    ZavikBasicRuntime_EmitParticles(m_system, 7, 10, 10);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 7);
}

// Each life is drawn between 1 and 2 s. At 0.9 s none has expired. At 1.5 s roughly half of the
// 500 (about 250) remain, hence the loose bounds of 150 to 350. By 2.1 s every one has gone.
TEST_F(ParticleTest, ParticlesExpireAtTheEndOfTheirLife) {
    m_system = ZavikBasicRuntime_CreateParticleSystem(1000);
    ZavikBasicRuntime_SetParticleLife(m_system, 1.0, 2.0);
    ZavikBasicRuntime_EmitParticles(m_system, 500, 0, 0);
    ZavikBasicRuntime_UpdateParticles(m_system, 0.9);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 500);
    ZavikBasicRuntime_UpdateParticles(m_system, 0.6);  // 1.5 s: about half remain
    long long half = ZavikBasicRuntime_ParticleCount(m_system);
    EXPECT_GT(half, 150);
    EXPECT_LT(half, 350);
    // Updates that do not move time on change nothing.
    ZavikBasicRuntime_UpdateParticles(m_system, 0.0);
    ZavikBasicRuntime_UpdateParticles(m_system, -1.0);
    ZavikBasicRuntime_UpdateParticles(m_system, std::nan(""));
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), half);
    ZavikBasicRuntime_UpdateParticles(m_system, 0.6);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 0);
    // Room freed by expiry takes new particles.
    ZavikBasicRuntime_EmitParticles(m_system, 1000, 0, 0);
    EXPECT_EQ(ZavikBasicRuntime_ParticleCount(m_system), 1000);
}

TEST_F(ParticleTest, DirectionsPointClockwiseFromTheRight) {
    struct Case {
        double degrees, velocityX, velocityY;
    };
    // Angles turn from +x towards +y. For example, 90 degrees at speed 100 gives velocity (0,
    // 100), so from (50, 60) the particle reaches (50, 110) after 0.5 s.
    for (Case c : { Case{ 0, 100, 0 }, Case{ 90, 0, 100 }, Case{ 180, -100, 0 }, Case{ 270, 0, -100 } }) {
        SCOPED_TRACE(c.degrees);
        long long system = Uniform(1, 100, c.degrees);
        ZavikBasicRuntime_EmitParticles(system, 1, 50, 60);
        ZavikBasicRuntime_UpdateParticles(system, 0.5);
        Particle particle = Get(system, 0);
        EXPECT_NEAR(particle.velocityX, c.velocityX, 1e-9);
        EXPECT_NEAR(particle.velocityY, c.velocityY, 1e-9);
        EXPECT_NEAR(particle.x, 50 + c.velocityX / 2, 1e-9);
        EXPECT_NEAR(particle.y, 60 + c.velocityY / 2, 1e-9);
        // Freed here and m_system reset to 0 so that TearDown does not free the same handle a
        // second time.
        ZavikBasicRuntime_FreeParticleSystem(system);
        m_system = 0;
    }
}

// Constant acceleration: one 1 s step gives y = 100 * 1^2 / 2 = 50 and velocity 100. Sixty steps
// of 1/60 s must reach the same 50 within 1e-6; a plain Euler step would miss by about 0.83 over
// those sixty steps.
TEST_F(ParticleTest, GravityAcceleratesTheSameWhateverTheStepSize) {
    long long system = Uniform(2, 0, 0);
    ZavikBasicRuntime_SetParticleGravity(system, 0, 100);
    ZavikBasicRuntime_EmitParticles(system, 1, 0, 0);
    ZavikBasicRuntime_UpdateParticles(system, 1.0);
    Particle once = Get(system, 0);
    EXPECT_NEAR(once.y, 50.0, 1e-9);  // g t^2 / 2
    EXPECT_NEAR(once.velocityY, 100.0, 1e-9);
    ZavikBasicRuntime_ClearParticles(system);
    ZavikBasicRuntime_EmitParticles(system, 1, 0, 0);
    for (int i = 0; i < 60; ++i) ZavikBasicRuntime_UpdateParticles(system, 1.0 / 60);
    EXPECT_NEAR(Get(system, 0).y, 50.0, 1e-6);
    EXPECT_NEAR(Get(system, 0).x, 0.0, 1e-9);
}

// The latest emission point, (0, 0), is the attractor. Strength 50 acts as an acceleration towards
// it whatever the distance: over 0.5 s the particle at x = 100 gains velocity -25. With -50 for 1
// s, it goes from -25 to -25 + 50 = 25.
TEST_F(ParticleTest, AttractionPullsTowardsTheLatestEmission) {
    long long system = Uniform(4, 0, 0);
    ZavikBasicRuntime_EmitParticles(system, 1, 100, 0);
    ZavikBasicRuntime_EmitParticles(system, 1, 0, 0);  // the attractor is now at (0, 0)
    ZavikBasicRuntime_SetParticleAttraction(system, 50);
    ZavikBasicRuntime_UpdateParticles(system, 0.5);
    Particle far = Get(system, 0);
    EXPECT_NEAR(far.velocityX, -25.0, 1e-9);
    EXPECT_LT(far.x, 100.0);
    Particle atAttractor = Get(system, 1);  // no direction to pull in: stays
    EXPECT_EQ(atAttractor.x, 0.0);
    EXPECT_EQ(atAttractor.velocityX, 0.0);
    // A negative strength pushes away.
    ZavikBasicRuntime_SetParticleAttraction(system, -50);
    ZavikBasicRuntime_UpdateParticles(system, 1.0);
    EXPECT_NEAR(Get(system, 0).velocityX, 25.0, 1e-9);
}

// Bounds span x 0 to 50 with bounce 0.5. Moving at 100 px/s from x = 40, the particle would reach
// 60 in 0.2 s. Instead it is held at the edge, 50, and its velocity is reversed and halved to -50.
// The next 0.2 s carries it 10 back, to 40.
TEST_F(ParticleTest, BoundsBounceParticlesBack) {
    long long system = Uniform(4, 100, 0);
    ZavikBasicRuntime_SetParticleBounds(system, 0, 0, 50, 200, 0.5);
    ZavikBasicRuntime_EmitParticles(system, 1, 40, 100);
    ZavikBasicRuntime_UpdateParticles(system, 0.2);  // would reach x = 60
    Particle bounced = Get(system, 0);
    EXPECT_EQ(bounced.x, 50.0);
    EXPECT_EQ(bounced.velocityX, -50.0);
    ZavikBasicRuntime_UpdateParticles(system, 0.2);
    EXPECT_NEAR(Get(system, 0).x, 40.0, 1e-9);
}

// With bounce 0, gravity 1000 would carry the particle from y = 50 well past 100 in 1 s; instead
// it stops on the edge. Its velocity may hold at most one update's gain (1000/30, about 33.3), so
// it is cleared at each hit rather than building up.
TEST_F(ParticleTest, BoundsWithoutBounceStopParticlesOnTheEdge) {
    long long system = Uniform(4, 0, 0);
    ZavikBasicRuntime_SetParticleGravity(system, 0, 1000);
    ZavikBasicRuntime_SetParticleBounds(system, 0, 0, 100, 100, 0.0);
    ZavikBasicRuntime_EmitParticles(system, 1, 50, 50);
    for (int i = 0; i < 30; ++i) ZavikBasicRuntime_UpdateParticles(system, 1.0 / 30);
    Particle resting = Get(system, 0);
    EXPECT_EQ(resting.y, 100.0);
    EXPECT_LE(resting.velocityY, 1000.0 / 30 + 1e-9);  // only this update's fall
    // Width 0 takes the bounds away.
    ZavikBasicRuntime_SetParticleBounds(system, 0, 0, 0, 100, 0.0);
    ZavikBasicRuntime_UpdateParticles(system, 0.5);
    EXPECT_GT(Get(system, 0).y, 100.0);
}

// Ends given high-to-low still bound every speed to [10, 20]. Directions 0 to 90 degrees keep both
// components non-negative, and the 1e-9 tolerances absorb rounding at the range ends.
TEST_F(ParticleTest, RangesAreDrawnBetweenTheirEnds) {
    m_system = ZavikBasicRuntime_CreateParticleSystem(200);
    ZavikBasicRuntime_SetParticleSpeed(m_system, 20, 10);  // given the wrong way round
    ZavikBasicRuntime_SetParticleDirection(m_system, 0, 90);
    ZavikBasicRuntime_SetParticleLife(m_system, 5, 5);
    ZavikBasicRuntime_EmitParticles(m_system, 200, 0, 0);
    for (long long i = 0; i < 200; ++i) {
        Particle particle = Get(m_system, i);
        double speed = std::hypot(particle.velocityX, particle.velocityY);
        EXPECT_GE(speed, 10.0 - 1e-9);
        EXPECT_LE(speed, 20.0 + 1e-9);
        EXPECT_GE(particle.velocityX, -1e-9);
        EXPECT_GE(particle.velocityY, -1e-9);
    }
}

// Reseeding with the same value before creating and emitting must reproduce the same velocityX
// values, so emission draws from the random source that SeedRnd sets.
TEST_F(ParticleTest, SameSeedGivesTheSameParticles) {
    auto emit = [] {
        ZavikBasicRuntime_SeedRnd(1234);
        long long system = ZavikBasicRuntime_CreateParticleSystem(3);
        ZavikBasicRuntime_EmitParticles(system, 3, 0, 0);
        std::vector<double> values;
        for (long long i = 0; i < 3; ++i) values.push_back(Get(system, i).velocityX);
        ZavikBasicRuntime_FreeParticleSystem(system);
        return values;
    };
    EXPECT_EQ(emit(), emit());
}

// Bad capacities and handles end the process with code 1 and a "runtime error:" message, checked
// in a child process by EXPECT_EXIT. The capacity's upper limit is matched by [0-9]+ rather than a
// fixed number. A freed handle counts as invalid.
TEST_F(ParticleTest, BadHandlesAndCapacitiesAreRuntimeErrors) {
    EXPECT_EXIT(ZavikBasicRuntime_CreateParticleSystem(0), ::testing::ExitedWithCode(1),
        "runtime error: CreateParticleSystem: invalid capacity 0 \\(use 1 to [0-9]+\\)");
    EXPECT_EXIT(ZavikBasicRuntime_EmitParticles(99, 1, 0, 0), ::testing::ExitedWithCode(1),
        "runtime error: invalid particle system reference 99");
    long long system = ZavikBasicRuntime_CreateParticleSystem(5);
    ZavikBasicRuntime_FreeParticleSystem(system);
    EXPECT_EXIT(ZavikBasicRuntime_ParticleCount(system), ::testing::ExitedWithCode(1), "invalid particle system reference [0-9]+");
    ZavikBasicRuntime_FreeParticleSystem(0);
}

}  // namespace
}  // namespace ZavikBasicMediaTests
