// Physics worlds as programs use them: bodies fall, rest, bounce, touch and are filtered.

#include "MediaTestSupport.h"

#include <algorithm>
#include <set>
#include <utility>

namespace ZavikBasicMediaTests {
namespace {

// Each test gets a world with gravity (0, 500) in px/s^2. Bodies are placed by their centres: the
// floor's centre at y = 410 with height 20 puts its top at 400.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { m_world = ZavikBasicRuntime_CreatePhysicsWorld(0, 500); }
    void TearDown() override { ZavikBasicRuntime_FreePhysicsWorld(m_world); }

    // A wide static floor whose top edge is at y = 400.
    long long Floor() { return ZavikBasicRuntime_CreatePhysicsBox(m_world, 320, 410, 640, 20, true); }

    // Steps the world in fixed steps until seconds are covered. The 1e-9 margin stops rounding in
    // t from adding an extra step, for example when sixty additions of 1/60 leave t just under
    // 1.0.
    void Run(double seconds, double step = 1.0 / 60) {
        for (double t = 0; t < seconds - 1e-9; t += step) ZavikBasicRuntime_UpdatePhysics(m_world, step);
    }

    // The highest point (smallest y) a body reaches within the given time.
    long long HighestWithin(long long body, double seconds) {
        long long highest = ZavikBasicRuntime_BodyY(body);
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            ZavikBasicRuntime_UpdatePhysics(m_world, 1.0 / 60);
            highest = std::min(highest, ZavikBasicRuntime_BodyY(body));
        }
        return highest;
    }

    // Gathers the latest update's collision pairs into a set, so the order in which they are
    // reported does not matter. Each pair is expected with the lower handle first; the expected
    // sets list the earlier-created body first.
    std::set<std::pair<long long, long long>> Pairs() {
        std::set<std::pair<long long, long long>> pairs;
        for (long long i = 0; i < ZavikBasicRuntime_PhysicsCollisionCount(m_world); ++i) {
            long long a = ZavikBasicRuntime_PhysicsCollisionBodyA(m_world, i);
            long long b = ZavikBasicRuntime_PhysicsCollisionBodyB(m_world, i);
            EXPECT_LT(a, b);
            pairs.insert({ a, b });
        }
        return pairs;
    }

    long long m_world = 0;
};

// After 0.25 s of free fall, the velocity is about 500 * 0.25 = 125, above 100. The 40-tall box
// comes to rest with its centre 20 above the floor's top: 400 - 20 = 380. Positions are read back
// as whole numbers.
TEST_F(PhysicsTest, BoxFallsOntoAStaticBoxAndRests) {
    long long floor = Floor();
    long long box = ZavikBasicRuntime_CreatePhysicsBox(m_world, 300, 100, 40, 40, false);
    EXPECT_EQ(ZavikBasicRuntime_BodyX(box), 300);
    EXPECT_EQ(ZavikBasicRuntime_BodyY(box), 100);
    Run(0.25);
    EXPECT_GT(ZavikBasicRuntime_BodyY(box), 100);
    EXPECT_GT(ZavikBasicRuntime_BodyVelocityY(box), 100);
    Run(2.75);
    // Centre half the box's height above the floor's top edge.
    EXPECT_NEAR(ZavikBasicRuntime_BodyY(box), 380, 1);
    EXPECT_EQ(ZavikBasicRuntime_BodyX(box), 300);
    EXPECT_NEAR(ZavikBasicRuntime_BodyVelocityY(box), 0, 1);
    EXPECT_NEAR(ZavikBasicRuntime_BodyRotation(box), 0, 0.5);
    // The static floor never moved.
    EXPECT_EQ(ZavikBasicRuntime_BodyY(floor), 410);
    EXPECT_EQ(ZavikBasicRuntime_BodyVelocityY(floor), 0);
}

// A radius of 15 rests with its centre at 400 - 15 = 385.
TEST_F(PhysicsTest, CircleRestsOnItsRadius) {
    Floor();
    long long ball = ZavikBasicRuntime_CreatePhysicsCircle(m_world, 200, 300, 15, false);
    Run(2);
    EXPECT_NEAR(ZavikBasicRuntime_BodyY(ball), 385, 1);
}

// One 1 s step and thirty steps of 1/30 s should land within 1 px of each other, both near 500 *
// 1^2 / 2 = 250. Position and velocity are reset between the two runs so that both start from rest
// at the origin.
TEST_F(PhysicsTest, ResultsDoNotDependOnTheFrameRate) {
    long long box = ZavikBasicRuntime_CreatePhysicsBox(m_world, 0, 0, 10, 10, false);
    ZavikBasicRuntime_UpdatePhysics(m_world, 1.0);
    long long once = ZavikBasicRuntime_BodyY(box);
    ZavikBasicRuntime_SetBodyPosition(box, 0, 0);
    ZavikBasicRuntime_SetBodyVelocity(box, 0, 0);
    Run(1.0, 1.0 / 30);
    EXPECT_NEAR(ZavikBasicRuntime_BodyY(box), once, 1);
    EXPECT_NEAR(once, 250, 5);  // g t^2 / 2
}

TEST_F(PhysicsTest, RestitutionBounces) {
    Floor();
    long long dull = ZavikBasicRuntime_CreatePhysicsCircle(m_world, 100, 200, 10, false);
    long long bouncy = ZavikBasicRuntime_CreatePhysicsCircle(m_world, 300, 200, 10, false);
    ZavikBasicRuntime_SetBodyRestitution(bouncy, 0.8);
    // Both fall 190 pixels onto the floor (its top is at 400, so they land at 390) in
    // about 0.87 s; look at how high each climbs after landing.
    long long dullHighest = 1000, bouncyHighest = 1000;
    bool dullLanded = false, bouncyLanded = false;
    for (int frame = 0; frame < 120; ++frame) {
        ZavikBasicRuntime_UpdatePhysics(m_world, 1.0 / 60);
        dullLanded = dullLanded || ZavikBasicRuntime_BodyIsColliding(dull);
        bouncyLanded = bouncyLanded || ZavikBasicRuntime_BodyIsColliding(bouncy);
        if (dullLanded) dullHighest = std::min(dullHighest, ZavikBasicRuntime_BodyY(dull));
        if (bouncyLanded) bouncyHighest = std::min(bouncyHighest, ZavikBasicRuntime_BodyY(bouncy));
    }
    ASSERT_TRUE(dullLanded && bouncyLanded);
    EXPECT_GE(dullHighest, 389);
    EXPECT_NEAR(ZavikBasicRuntime_BodyY(dull), 390, 1);
    // With 0.8 of its speed it climbs back to about 0.64 of the drop: near y = 268.
    EXPECT_NEAR(bouncyHighest, 390 - 0.64 * 190, 15);
}

// left and right start already resting on the floor (centre 370, half-height 20, top 400). stacked
// lands on right. flying is thrown upward at 1000 px/s and after 1 s is still rising at 500 px/s,
// so it touches nothing. The extra step is the update whose record is read.
TEST_F(PhysicsTest, CollisionsAreCountedAndReportedInPairs) {
    long long floor = Floor();
    long long left = ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 370, 40, 40, false);
    long long right = ZavikBasicRuntime_CreatePhysicsBox(m_world, 300, 370, 40, 40, false);
    long long stacked = ZavikBasicRuntime_CreatePhysicsBox(m_world, 300, 300, 20, 20, false);
    long long flying = ZavikBasicRuntime_CreatePhysicsCircle(m_world, 500, 0, 10, false);
    ZavikBasicRuntime_SetBodyVelocity(flying, 0, -1000);
    Run(1.0);
    ZavikBasicRuntime_UpdatePhysics(m_world, 1.0 / 60);
    EXPECT_EQ(ZavikBasicRuntime_PhysicsCollisionCount(m_world), 3);
    std::set<std::pair<long long, long long>> expected{ { floor, left }, { floor, right }, { right, stacked } };
    EXPECT_EQ(Pairs(), expected);

    EXPECT_TRUE(ZavikBasicRuntime_BodyIsColliding(floor));
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionCount(floor), 2);
    // Which of the floor's contacts comes first is not fixed, so the two others are compared as a
    // set.
    std::set<long long> floorOthers{ ZavikBasicRuntime_BodyCollisionOther(floor, 0), ZavikBasicRuntime_BodyCollisionOther(floor, 1) };
    EXPECT_EQ(floorOthers, (std::set<long long>{ left, right }));
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionCount(right), 2);
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionCount(left), 1);
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionOther(left, 0), floor);
    EXPECT_FALSE(ZavikBasicRuntime_BodyIsColliding(flying));
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionCount(flying), 0);

    // The record belongs to the latest update: one that moves no time records nothing.
    ZavikBasicRuntime_UpdatePhysics(m_world, 0);
    EXPECT_EQ(ZavikBasicRuntime_PhysicsCollisionCount(m_world), 0);
    EXPECT_FALSE(ZavikBasicRuntime_BodyIsColliding(floor));
}

// The box's bottom starts at 310, 90 px above the floor. Free fall under 500 px/s^2 covers that in
// sqrt(2 * 90 / 500) = 0.6 s, frame 36; ±2 allows for whole steps. The loop stops at the first
// frame that reports contact.
TEST_F(PhysicsTest, FirstContactIsReportedInTheUpdateItHappens) {
    Floor();
    long long box = ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 300, 20, 20, false);
    int firstContact = -1;
    for (int frame = 0; frame < 120 && firstContact < 0; ++frame) {
        ZavikBasicRuntime_UpdatePhysics(m_world, 1.0 / 60);
        if (ZavikBasicRuntime_BodyIsColliding(box)) firstContact = frame;
    }
    // 90 pixels of fall under 500 px/s^2 take 0.6 s: frame 36.
    EXPECT_NEAR(firstContact, 36, 2);
}

// Arguments are category and mask. A contact happens only when each body's mask includes the
// other's category. ghost's mask leaves out the floor's category 1. The floor's later mask, which
// replaces its first one, leaves out shy's category 4. solid and the floor accept each other. The
// boxes sit 200 px apart, so they never meet one another.
TEST_F(PhysicsTest, FiltersSuppressContacts) {
    long long floor = Floor();
    ZavikBasicRuntime_SetBodyCollisionFilter(floor, 1, -1);
    long long ghost = ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 300, 20, 20, false);
    ZavikBasicRuntime_SetBodyCollisionFilter(ghost, 2, ~1LL);  // ignores category 1
    long long solid = ZavikBasicRuntime_CreatePhysicsBox(m_world, 300, 300, 20, 20, false);
    ZavikBasicRuntime_SetBodyCollisionFilter(solid, 2, 1);
    long long shy = ZavikBasicRuntime_CreatePhysicsBox(m_world, 500, 300, 20, 20, false);
    ZavikBasicRuntime_SetBodyCollisionFilter(shy, 4, -1);
    ZavikBasicRuntime_SetBodyCollisionFilter(floor, 1, ~4LL);  // the floor ignores category 4 too
    int ghostContacts = 0;
    for (int frame = 0; frame < 90; ++frame) {
        ZavikBasicRuntime_UpdatePhysics(m_world, 1.0 / 60);
        ghostContacts += static_cast<int>(ZavikBasicRuntime_BodyCollisionCount(ghost) + ZavikBasicRuntime_BodyCollisionCount(shy));
    }
    EXPECT_EQ(ghostContacts, 0);
    EXPECT_GT(ZavikBasicRuntime_BodyY(ghost), 420);  // fell through
    EXPECT_GT(ZavikBasicRuntime_BodyY(shy), 420);
    EXPECT_NEAR(ZavikBasicRuntime_BodyY(solid), 390, 1);
    EXPECT_EQ(Pairs(), (std::set<std::pair<long long, long long>>{ { floor, solid } }));
}

// The ledge spans x 0 to 200 with its top at 390. Both 30-wide boxes are centred at 210, past the
// end of the ledge. Rotations are in degrees: the free box must turn more than 20, while the
// locked one must read exactly 0 on every frame.
TEST_F(PhysicsTest, LockedBodyDoesNotRotate) {
    // A ledge: boxes that hang half over its right end tip over unless locked.
    ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 400, 200, 20, true);
    long long tipping = ZavikBasicRuntime_CreatePhysicsBox(m_world, 210, 300, 30, 30, false);
    long long locked = ZavikBasicRuntime_CreatePhysicsBox(m_world, 210, 200, 30, 30, false);
    ZavikBasicRuntime_SetBodyRotationLocked(locked, true);
    ZavikBasicRuntime_SetBodyAngularVelocity(locked, 90);  // ignored while locked
    ZavikBasicRuntime_SetBodyFriction(tipping, 1.0);
    double lockedMax = 0;
    for (int frame = 0; frame < 120; ++frame) {
        ZavikBasicRuntime_UpdatePhysics(m_world, 1.0 / 60);
        lockedMax = std::max(lockedMax, std::fabs(ZavikBasicRuntime_BodyRotation(locked)));
    }
    EXPECT_GT(std::fabs(ZavikBasicRuntime_BodyRotation(tipping)), 20);
    EXPECT_EQ(lockedMax, 0);
    EXPECT_EQ(ZavikBasicRuntime_BodyAngularVelocity(locked), 0);
    // Unlocked again, it can spin.
    ZavikBasicRuntime_SetBodyRotationLocked(locked, false);
    ZavikBasicRuntime_SetBodyAngularVelocity(locked, 90);
    EXPECT_NEAR(ZavikBasicRuntime_BodyAngularVelocity(locked), 90, 1e-9);
}

// Once static, the box keeps its position, reads velocity 0 and ignores the velocity it is given.
// Released, it falls from rest about 500 * 0.5^2 / 2 = 62.5 px in 0.5 s. Moved by hand to (400,
// 300), its top is at 290, so a 20-tall box lands with its centre at 280.
TEST_F(PhysicsTest, StaticBodiesHoldStillAndCanBeReleased) {
    long long box = ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 100, 20, 20, false);
    Run(0.5);
    ZavikBasicRuntime_SetBodyStatic(box, true);
    long long heldAt = ZavikBasicRuntime_BodyY(box);
    Run(0.5);
    EXPECT_EQ(ZavikBasicRuntime_BodyY(box), heldAt);
    EXPECT_EQ(ZavikBasicRuntime_BodyVelocityY(box), 0);
    ZavikBasicRuntime_SetBodyVelocity(box, 0, 100);  // a static body ignores velocities
    Run(0.5);
    EXPECT_EQ(ZavikBasicRuntime_BodyY(box), heldAt);
    ZavikBasicRuntime_SetBodyStatic(box, false);
    Run(0.5);
    EXPECT_GT(ZavikBasicRuntime_BodyY(box), heldAt + 50);
    // A body made static can be moved by hand, and others land on it there.
    ZavikBasicRuntime_SetBodyStatic(box, true);
    ZavikBasicRuntime_SetBodyPosition(box, 400, 300);
    long long falling = ZavikBasicRuntime_CreatePhysicsBox(m_world, 400, 200, 20, 20, false);
    Run(1.5);
    EXPECT_NEAR(ZavikBasicRuntime_BodyY(falling), 280, 1);
}

// With no gravity, reads reflect the setters at once. After 0.5 s: x = -30 + 60 * 0.5 = 0, y = 40
// - 120 * 0.5 = -20, rotation 45 + 180 * 0.5 = 135. Sideways gravity of -100 for 1 s then takes
// velocityX from 60 to -40.
TEST_F(PhysicsTest, StateCanBeSetAndReadBack) {
    ZavikBasicRuntime_SetPhysicsGravity(m_world, 0, 0);
    long long body = ZavikBasicRuntime_CreatePhysicsCircle(m_world, 10, 20, 5, false);
    ZavikBasicRuntime_SetBodyPosition(body, -30, 40);
    ZavikBasicRuntime_SetBodyVelocity(body, 60, -120);
    ZavikBasicRuntime_SetBodyRotation(body, 45);
    ZavikBasicRuntime_SetBodyAngularVelocity(body, 180);
    EXPECT_EQ(ZavikBasicRuntime_BodyX(body), -30);
    EXPECT_EQ(ZavikBasicRuntime_BodyY(body), 40);
    EXPECT_NEAR(ZavikBasicRuntime_BodyVelocityX(body), 60, 1e-9);
    EXPECT_NEAR(ZavikBasicRuntime_BodyVelocityY(body), -120, 1e-9);
    EXPECT_NEAR(ZavikBasicRuntime_BodyRotation(body), 45, 1e-9);
    EXPECT_NEAR(ZavikBasicRuntime_BodyAngularVelocity(body), 180, 1e-9);
    ZavikBasicRuntime_UpdatePhysics(m_world, 0.5);
    EXPECT_EQ(ZavikBasicRuntime_BodyX(body), 0);
    EXPECT_EQ(ZavikBasicRuntime_BodyY(body), -20);
    EXPECT_NEAR(ZavikBasicRuntime_BodyRotation(body), 135, 1e-6);
    // Gravity set later pulls sideways.
    ZavikBasicRuntime_SetPhysicsGravity(m_world, -100, 0);
    ZavikBasicRuntime_UpdatePhysics(m_world, 1.0);
    EXPECT_NEAR(ZavikBasicRuntime_BodyVelocityX(body), -40, 1e-6);
}

// The resting box is the floor's only contact. Once it is freed, the next steps record none.
// Freeing 0 is accepted. The freed handle is an error, and a new body gets a different handle.
TEST_F(PhysicsTest, FreedBodiesLeaveTheWorld) {
    long long floor = Floor();
    long long box = ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 370, 40, 40, false);
    Run(0.5);
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionCount(floor), 1);
    ZavikBasicRuntime_FreePhysicsBody(box);
    ZavikBasicRuntime_FreePhysicsBody(0);
    Run(0.1);
    EXPECT_EQ(ZavikBasicRuntime_BodyCollisionCount(floor), 0);
    EXPECT_EXIT(ZavikBasicRuntime_BodyX(box), ::testing::ExitedWithCode(1), "runtime error: invalid physics body reference [0-9]+");
    long long next = ZavikBasicRuntime_CreatePhysicsBox(m_world, 100, 370, 40, 40, false);
    EXPECT_NE(next, box);
}

// Freeing a world invalidates its bodies and its own handle, while bodies of other worlds stay
// usable.
TEST_F(PhysicsTest, FreeingAWorldFreesItsBodies) {
    long long other = ZavikBasicRuntime_CreatePhysicsWorld(0, 10);
    long long body = ZavikBasicRuntime_CreatePhysicsBox(other, 0, 0, 10, 10, false);
    long long mine = ZavikBasicRuntime_CreatePhysicsBox(m_world, 0, 0, 10, 10, false);
    ZavikBasicRuntime_FreePhysicsWorld(other);
    EXPECT_EQ(ZavikBasicRuntime_BodyX(mine), 0);
    EXPECT_EXIT(ZavikBasicRuntime_BodyY(body), ::testing::ExitedWithCode(1), "invalid physics body reference [0-9]+");
    EXPECT_EXIT(ZavikBasicRuntime_UpdatePhysics(other, 1), ::testing::ExitedWithCode(1),
        "invalid physics world reference [0-9]+");
}

// Zero or negative sizes, unknown worlds and indexes outside the latest collision lists each end
// the process with a message. NaN and infinite values are ignored, so gravity stays (0, 500):
// after 0.1 s the body falls (velocityY > 0) but keeps x 0 and rotation 0.
TEST_F(PhysicsTest, BadArgumentsAreRuntimeErrors) {
    EXPECT_EXIT(ZavikBasicRuntime_CreatePhysicsBox(m_world, 0, 0, 0, 10, false), ::testing::ExitedWithCode(1),
        "runtime error: CreatePhysicsBox: invalid box size 0 x 10 \\(each side must be 1 or more\\)");
    EXPECT_EXIT(ZavikBasicRuntime_CreatePhysicsCircle(m_world, 0, 0, -1, true), ::testing::ExitedWithCode(1),
        "CreatePhysicsCircle: invalid radius -1 \\(use 1 or more\\)");
    EXPECT_EXIT(ZavikBasicRuntime_CreatePhysicsBox(77, 0, 0, 10, 10, false), ::testing::ExitedWithCode(1),
        "invalid physics world reference 77");
    long long body = ZavikBasicRuntime_CreatePhysicsBox(m_world, 0, 0, 10, 10, false);
    EXPECT_EXIT(ZavikBasicRuntime_BodyCollisionOther(body, 0), ::testing::ExitedWithCode(1),
        "BodyCollisionOther: index 0 is out of range \\(body [0-9]+ touched 0 other bodies\\)");
    EXPECT_EXIT(ZavikBasicRuntime_PhysicsCollisionBodyA(m_world, -1), ::testing::ExitedWithCode(1),
        "PhysicsCollisionBodyA: index -1 is out of range \\(world [0-9]+ had 0 collisions\\)");
    // Values that are not numbers change nothing.
    ZavikBasicRuntime_SetBodyVelocity(body, std::nan(""), 5);
    ZavikBasicRuntime_SetBodyRotation(body, INFINITY);
    ZavikBasicRuntime_SetPhysicsGravity(m_world, std::nan(""), 0);
    ZavikBasicRuntime_UpdatePhysics(m_world, 0.1);
    EXPECT_EQ(ZavikBasicRuntime_BodyX(body), 0);
    EXPECT_EQ(ZavikBasicRuntime_BodyRotation(body), 0);
    EXPECT_GT(ZavikBasicRuntime_BodyVelocityY(body), 0);
}

// The threadsafe death-test style set in main makes this run in a fresh process, so the first
// world of that process is made here. Captured stdout is echoed to stderr in brackets, and the
// regex demands it was empty. exit(0) supplies the expected code.
TEST(PhysicsWorldTest, FirstWorldPrintsNothing) {
    // In a fresh process, where the first world is made.
    EXPECT_EXIT(
        {
            ::testing::internal::CaptureStdout();
            ZavikBasicRuntime_FreePhysicsWorld(ZavikBasicRuntime_CreatePhysicsWorld(0, 0));
            std::fflush(stdout);
            std::fprintf(stderr, "[%s]", ::testing::internal::GetCapturedStdout().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^\\[\\]$");
}

}  // namespace
}  // namespace ZavikBasicMediaTests
