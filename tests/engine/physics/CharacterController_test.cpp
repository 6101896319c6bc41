// Character controller: collide-and-slide, steps, slopes, grounding, fast falls, platforms.
#include "engine/physics/CharacterController.h"

#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsFixture.h"

namespace vorn::test {
namespace {

// Drives a capsule controller through small scenes built with the PhysicsTest helpers and checks
// where it ends up, what it touched and whether it counts as grounded. A table covers the basic
// motions, and the separate tests cover seams, moving parents, teleports, overlaps, carried
// colliders and bad input. The expected numbers follow from the helper's capsule: radius 0.4,
// height 1.8, skin 0.02 and step offset 0.35. Feet therefore rest about 0.02 above a surface, and
// the centre stops about 0.4 from a wall.
class ControllerTest : public PhysicsTest {};

// One row of the motion table: scene adds obstacles to the floor, the controller starts at start,
// and the same displacement is applied ticks times before check runs.
struct MoveCase {
    const char* name;
    std::function<void(PhysicsTest&)> scene;  // the floor is always there
    Vector3 start;                            // feet
    // A displacement in metres for one Move, not a speed. A speed is written as speed * tick, so 5
    // * tick is 5 m/s at 60 moves a second.
    Vector3 perTick;
    int ticks;
    // The flags come from the last Move, so a contact made earlier and lost again does not show in
    // them.
    std::function<void(const CharacterController&, int flags)> check;
};

// A ramp rising towards +x at `deg` degrees, its foot at x = foot.
GameObject* Ramp(float deg, float foot) {
    const float len = 6;
    const float rad = deg * Mathf::Deg2Rad;
    GameObject* go = GameObject::Create("Ramp");
    // Box centre half a thickness below the sloped top surface's middle.
    const Vector3 mid(foot + std::cos(rad) * len / 2, std::sin(rad) * len / 2, 0);
    // This is the unit normal of the underside times half the 1 m thickness. For 20 degrees and
    // foot 1, mid is about (3.82, 1.03) and the shift about (0.17, -0.47), which leaves the top
    // surface starting at x = 1, y = 0.
    const Vector3 down(std::sin(rad) * 0.5f, -std::cos(rad) * 0.5f, 0);
    go->transform()->SetPosition(mid + down);
    go->transform()->SetRotation(Quaternion::Euler(0, 0, deg));
    go->AddComponent<BoxCollider>()->SetSize({len, 1, 4});
    return go;
}

TEST_F(ControllerTest, MovesSlidesStepsAndStops) {
    // Turns speeds into distances per Move. It is independent of kStep, since Walk calls Move
    // without stepping the simulation.
    const float tick = 1.0f / 60;
    const std::vector<MoveCase> cases = {
        {"grounded on a floor",
         [](PhysicsTest&) {},
         {0, 0.5f, 0},
         {0, -0.1f, 0},
         20,
         [](const CharacterController& cc, int flags) {
             EXPECT_TRUE(cc.isGrounded());
             EXPECT_TRUE(flags & CollisionFlags::Below);
             // The 0.5 m drop is used up after about 5 of the 20 moves, and the feet then rest at
             // the skin width of 0.02.
             EXPECT_NEAR(cc.transform()->position().y, 0.02f, 0.03f);
         }},
        {"full speed covers 5 m in 1 s",
         [](PhysicsTest&) {},
         {0, 0.02f, 0},
         {5 * tick, -0.05f, 0},
         60,
         [](const CharacterController& cc, int) {
             EXPECT_NEAR(cc.transform()->position().x, 5.0f, 0.01f);
             EXPECT_TRUE(cc.isGrounded());
         }},
        {"wall stops and slides",
         [](PhysicsTest& t) {
             t.Box("Wall", {2.5f, 1.5f, 0}, {1, 3, 20});
         },
         {0, 0.02f, 0},
         {0.1f, -0.05f, 0.1f},
         40,
         [](const CharacterController& cc, int flags) {
             const Vector3 p = cc.transform()->position();
             // The wall's near face is at x = 2.5 - 0.5 = 2.0, so the centre may reach 1.6. The
             // lower bound leaves 0.05 for the skin gap.
             EXPECT_LT(p.x, 2.0f - 0.4f + 1e-3f);
             EXPECT_GT(p.x, 2.0f - 0.4f - 0.05f);
             EXPECT_NEAR(p.z, 4.0f, 0.05f);  // the slide keeps the motion along the wall
             EXPECT_TRUE(flags & CollisionFlags::Sides);
         }},
        {"low step is climbed",
         [](PhysicsTest& t) {
             t.Box("Step", {3, 0.1f, 0}, {2, 0.2f, 4});
         },
         {0, 0.02f, 0},
         {0.05f, -0.05f, 0},
         60,
         [](const CharacterController& cc, int) {
             EXPECT_NEAR(cc.transform()->position().x, 3.0f, 0.01f);
             // The step's top is at 0.2, below the step offset of 0.35, and the skin adds 0.02.
             // Sixty moves of 0.05 end at x = 3, the middle of the step.
             EXPECT_NEAR(cc.transform()->position().y, 0.22f, 0.03f);
             EXPECT_TRUE(cc.isGrounded());
         }},
        {"step higher than stepOffset blocks",
         [](PhysicsTest& t) {
             t.Box("Step", {3, 0.3f, 0}, {2, 0.6f, 4});
         },
         {0, 0.02f, 0},
         {0.05f, -0.05f, 0},
         60,
         [](const CharacterController& cc, int) {
             // The step is 0.6 high, above the 0.35 offset, so its face at x = 2 acts as a wall.
             EXPECT_LT(cc.transform()->position().x, 2.0f - 0.4f + 1e-3f);
             EXPECT_LT(cc.transform()->position().y, 0.1f);
         }},
        {"gentle ramp is climbed",
         [](PhysicsTest&) { Ramp(20, 1); },
         {0, 0.02f, 0},
         {0.05f, -0.05f, 0},
         60,
         [](const CharacterController& cc, int) {
             // At x = 3 the ramp has risen 2 * tan 20 degrees, about 0.73. The x check shows that
             // climbing costs no horizontal progress.
             EXPECT_GT(cc.transform()->position().y, 0.5f);
             EXPECT_NEAR(cc.transform()->position().x, 3.0f, 0.05f);
         }},
        {"steep ramp is not climbed",
         [](PhysicsTest&) { Ramp(60, 1); },
         {0, 0.02f, 0},
         {0.05f, -0.05f, 0},
         80,
         [](const CharacterController& cc, int) {
             // The 80 moves ask for 4 m of travel. The height bound lies just above the step
             // offset, so the step lift may raise the feet at the ramp's foot but must not carry
             // them up it.
             EXPECT_LT(cc.transform()->position().y, 0.36f);
             EXPECT_LT(cc.transform()->position().x, 1.2f);
         }},
        {"falls at 60 m/s onto a thin floor without passing it",
         [](PhysicsTest& t) {
             t.Box("Thin", {0, 5, 0}, {4, 0.05f, 4});
         },
         {0, 20, 0},
         {0, -1.0f, 0},
         30,
         [](const CharacterController& cc, int flags) {
             // The slab's top is at 5.025 and the skin adds 0.02. One move covers 1 m, twenty
             // times the slab's thickness, so testing end positions alone would miss it.
             EXPECT_NEAR(cc.transform()->position().y, 5.045f, 0.03f);
             EXPECT_TRUE(flags & CollisionFlags::Below);
         }},
        {"dead body keeps falling through nothing at any speed",
         [](PhysicsTest&) {},
         {0, 2000, 0},
         {0, -300, 0},
         6,
         [](const CharacterController& cc, int) { EXPECT_NEAR(cc.transform()->position().y, 200.0f, 0.5f); }},
        {"fast fall stops on the floor",
         [](PhysicsTest&) {},
         {0, 100, 0},
         {0, -300, 0},
         2,
         [](const CharacterController& cc, int) {
             // Unstopped, the first move would end at y = -200. The second presses down again from
             // the floor and must leave the feet there.
             EXPECT_NEAR(cc.transform()->position().y, 0.02f, 0.03f);
             EXPECT_TRUE(cc.isGrounded());
         }},
        {"rising at 20 m/s stops under a ceiling",
         [](PhysicsTest& t) {
             t.Box("Ceiling", {0, 4, 0}, {4, 0.1f, 4});
         },
         {0, 0.02f, 0},
         {0, 20 * tick, 0},
         30,
         [](const CharacterController& cc, int) {
             // The head is 1.8 above the feet, and the ceiling's underside is at 4 - 0.05 = 3.95.
             EXPECT_LT(cc.transform()->position().y + 1.8f, 3.95f + 1e-3f);
             EXPECT_GT(cc.transform()->position().y + 1.8f, 3.85f);
             EXPECT_TRUE(cc.collisionFlags() & CollisionFlags::Above);
         }},
        {"22.5 m/s across does not pass a thin wall",
         [](PhysicsTest& t) {
             // The wall is 0.05 thick and one move covers 22.5 / 60 = 0.375 m, so a move could
             // jump from one side to the other without a sweep.
             t.Box("Wall", {3, 1.5f, 0}, {0.05f, 3, 8});
         },
         {0, 0.02f, 0},
         {22.5f * tick, -0.05f, 0},
         40,
         [](const CharacterController& cc, int) { EXPECT_LT(cc.transform()->position().x, 3.0f - 0.4f); }},
        {"triggers do not block",
         [](PhysicsTest& t) {
             t.Box("Zone", {2, 1, 0}, {1, 2, 4}, true);
         },
         {0, 0.02f, 0},
         {0.1f, -0.05f, 0},
         40,
         [](const CharacterController& cc, int) { EXPECT_NEAR(cc.transform()->position().x, 4.0f, 1e-3f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;  // a fresh world per case
        // The Runtime above was created after the fixture's constructor ran, so the step length is
        // set again for it.
        Time::SetFixedDeltaTime(kStep);
        Floor();
        c.scene(*this);
        CharacterController* cc = Controller(c.start);
        const int flags = Walk(cc, c.perTick, c.ticks);
        c.check(*cc, flags);
    }
}

TEST_F(ControllerTest, NoDownwardMotionLeavesItUngrounded) {
    Floor();
    CharacterController* cc = Controller({0, 0.02f, 0});
    cc->Move({0, -0.1f, 0});
    ASSERT_TRUE(cc->isGrounded());
    // Grounding describes the latest Move. A level move at skin height presses on nothing below,
    // so the state is lost, which is why walking callers add a small downward part.
    cc->Move({0.1f, 0, 0});
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(ControllerTest, WalksAlongTheFloorItStandsOnWithNoGap) {
    // Feet exactly on the floor, moved only sideways, frame after frame (a spawn on the ground).
    Floor();
    // At y = 0 the feet are closer to the floor than the 0.02 skin. That contact must not block
    // sideways motion: 10 moves of 0.08 have to give the full 0.8.
    CharacterController* cc = Controller({0, 0, 0});
    for (int i = 0; i < 10; ++i) {
        cc->Move({0, 0, 0.08f});
        Steps(1);
    }
    EXPECT_NEAR(cc->transform()->position().z, 0.8f, 1e-3f);
}

TEST_F(ControllerTest, WalksOverTheSeamOfTwoFloorBoxesWithNoPushDown) {
    // A corridor's floor meets a yard's at z = 3, both tops at 0; the feet rest exactly on the
    // floor (a spawn) and the walk has no vertical part, so the step lift is all that carries
    // the feet over the second box's edge.
    Box("Entry", {0, -0.5f, 1.5f}, {8, 1, 3}, false, 8);
    Box("Yard", {0, -0.5f, 17}, {22, 1, 28}, false, 8);
    CharacterController* cc = Controller({0, 0, 0.5f});
    for (int i = 0; i < 60; ++i) {
        // A zero move comes before the real one in the same frame and must not disturb it. The 60
        // real moves then add 5 m to the start at 0.5.
        cc->Move({0, 0, 0});
        cc->Move({0, 0, 5.0f / 60});
        Steps(1);
    }
    EXPECT_NEAR(cc->transform()->position().z, 5.5f, 1e-3f);
    EXPECT_LT(cc->transform()->position().y, 0.05f);  // set down again after the lift
}

TEST_F(ControllerTest, RidesAMovingParent) {
    Floor();
    GameObject* platform = Box("Platform", {0, 0.5f, 0}, {3, 1, 3});
    Body(platform, true);
    CharacterController* cc = Controller({0, 1.02f, 0});
    cc->transform()->SetParent(platform->transform());
    for (int i = 0; i < 20; ++i) {
        // The parent carries the controller through its transform, and Move has to start from the
        // carried position. Twenty rounds add 1.0 in x and 0.4 in y, although the controller's own
        // moves have no sideways part.
        platform->transform()->Translate({0.05f, 0.02f, 0}, Space::World);
        cc->Move({0, -0.05f, 0});
        Steps(1);
    }
    const Vector3 p = cc->transform()->position();
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, 1.0f + 0.4f + 0.02f, 0.03f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ControllerTest, ReportsHitsAndVelocity) {
    Floor();
    Box("Wall", {2.5f, 1.5f, 0}, {1, 3, 20});
    CharacterController* cc = Controller({0, 0.02f, 0});
    auto* rec = cc->gameObject()->AddComponent<Recorder>();
    // A frame passes before the walk so that the newly added Recorder has started.
    Frames(1);
    Walk(cc, {0.1f, -0.01f, 0}, 30);
    EXPECT_GT(rec->hits, 0);
    bool wall = false;
    // The floor reports hits too, with normals pointing up, so the list is searched for one facing
    // -x, the wall's near side.
    for (const Vector3& n : rec->hitNormals) wall |= n.x < -0.99f;
    EXPECT_TRUE(wall);
    // Standing against the wall: no velocity into it.
    cc->Move({0.1f, -0.01f, 0});
    // The request asks for 0.1 m along x, but velocity has to reflect the motion achieved, which
    // is about none.
    EXPECT_NEAR(cc->velocity().x, 0.0f, 1e-3f);
}

TEST_F(ControllerTest, TeleportByCodeIsSeenByTheNextMove) {
    Floor();
    Box("Thin", {0, 5, 0}, {4, 0.05f, 4});
    CharacterController* cc = Controller({0, 0.02f, 0});
    cc->transform()->SetPosition({0, 8, 0});
    // The moves ask for 10 m down from y = 8. Stopping at 5.045 on the thin slab shows that they
    // started from the written position and not from the old one on the floor.
    Walk(cc, {0, -0.5f, 0}, 20);
    EXPECT_NEAR(cc->transform()->position().y, 5.045f, 0.03f);
}

TEST_F(ControllerTest, PushedOutOfAColliderPlacedOnIt) {
    Floor();
    CharacterController* cc = Controller({0, 0.02f, 0});
    Box("Crate", {0.3f, 1, 0}, {0.4f, 2, 2});  // overlaps the capsule's right side
    // The crate spans x 0.1 to 0.5 and the capsule reaches 0.4, an overlap of 0.3. A move with no
    // sideways part must still resolve it, leaving the centre near 0.1 - 0.4 = -0.3.
    cc->Move({0, -0.01f, 0});
    const Vector3 p = cc->transform()->position();
    EXPECT_LT(p.x, 0.1f - 0.4f + 0.01f);
}

TEST_F(ControllerTest, CarriedCollidersDoNotBlockIt) {
    Floor();
    CharacterController* cc = Controller({0, 0.02f, 0});
    // The box spans x -0.1 to 1.1 and so overlaps the capsule. As a child it has to be left out of
    // the sweep, or the controller would collide with what it carries.
    GameObject* bazooka = Box("Bazooka", {0.5f, 1.2f, 0}, {1.2f, 0.2f, 0.2f});
    bazooka->transform()->SetParent(cc->transform());
    Walk(cc, {0.1f, -0.01f, 0}, 20);
    EXPECT_NEAR(cc->transform()->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(bazooka->transform()->position().x, 2.5f, 1e-3f);
}

TEST_F(ControllerTest, InactiveControllerMoveIsHarmless) {
    CharacterController* cc = Controller({0, 0, 0});
    cc->gameObject()->SetActive(false);
    LogCapture cap;
    // The call reports no contact, logs the reason and leaves the position as it was.
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_TRUE(cap.Contains("inactive"));
    EXPECT_EQ(cc->transform()->position().x, 0.0f);
}

TEST_F(ControllerTest, NonFiniteInputIsRejected) {
    Floor();
    CharacterController* cc = Controller({0, 0.02f, 0});
    LogCapture cap;
    cc->Move({std::nanf(""), 0, 0});
    cc->Move({0, -std::numeric_limits<float>::infinity(), 0});
    EXPECT_EQ(cap.Count("not a finite vector"), 2);
    // Compared exactly, since a rejected move must not touch the position at all. The finite move
    // at the end shows that no bad value lingered in the controller.
    EXPECT_EQ(cc->transform()->position(), Vector3(0, 0.02f, 0));
    EXPECT_FALSE(Physics::Raycast({std::nanf(""), 1, 0}, {0, -1, 0}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, std::nanf("")).empty());
    cc->Move({0.1f, -0.05f, 0});
    EXPECT_TRUE(cc->isGrounded());
}

}  // namespace
}  // namespace vorn::test
