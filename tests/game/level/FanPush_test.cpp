/*
 * Exercises three zones that act on the player while he touches them: a fan, a bounce pad and a
 * moving platform. For the fan and the pad, the calls that would move the player are captured, so
 * the cases check what is asked for and not the resulting motion. The platform case checks the
 * real parent and the global physics mode, which must return to fixed steps however the ride ends.
 */
#include "game/level/FanPush.h"

#include "game/level/BounceTable.h"
#include "game/level/BoxPlayerInParent.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class ZoneTest : public test::LevelTest {
protected:
    ZoneTest() {
        player = MakePlayer();
        Frames(1);
    }
    MovementPlayer* player = nullptr;
};

TEST_F(ZoneTest, TheFanPushesAlongItsAxisEachStepAndStopsInTheStepThePlayerLeaves) {
    std::vector<std::pair<Vector3, bool>> pushes;
    LevelSeams::FanPush = [&](MovementPlayer*, const Vector3& v, bool fly) { pushes.emplace_back(v, fly); };
    GameObject* go = Node("Fan");
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // blowing along +x
    auto* fan = go->AddComponent<FanPush>();
    fan->fanFly = true;
    fan->objBlockFan = Node("Wind");
    fan->objBlockFan->SetActive(false);
    fan->OnTriggerStay(PlayerCollider());
    ASSERT_EQ(pushes.size(), 1u);
    // The push is the fan's forward axis times the step's duration. The rotation brings rounding
    // with it, hence a small tolerance instead of equality.
    EXPECT_NEAR(Vector3::Distance(pushes[0].first, Vector3(Time::deltaTime(), 0, 0)), 0, 1e-5f);
    EXPECT_TRUE(pushes[0].second);
    EXPECT_TRUE(fan->objBlockFan->activeSelf());
    fan->OnTriggerExit(PlayerCollider());
    ASSERT_EQ(pushes.size(), 2u);
    // Leaving sends one last push of zero with the fly flag off, although fanFly is still set, so
    // the player does not keep the previous push.
    EXPECT_EQ(pushes[1].first, Vector3::zero);
    EXPECT_FALSE(pushes[1].second);
    EXPECT_FALSE(fan->objBlockFan->activeSelf());
}

TEST_F(ZoneTest, TheBouncePadThrowsThePlayerItsHeight) {
    std::vector<float> heights;
    LevelSeams::Bounce = [&](MovementPlayer* mp, float h) {
        EXPECT_EQ(mp, player);
        heights.push_back(h);
    };
    auto* pad = Node("Pad")->AddComponent<BounceTable>();
    // This first throw uses the pad's default height, which is the 3 expected below.
    pad->OnTriggerEnter(PlayerCollider());
    pad->bounceHeight = 7;
    pad->OnTriggerEnter(PlayerCollider());
    EXPECT_EQ(heights, (std::vector<float>{3, 7}));
}

TEST_F(ZoneTest, AMovingPlatformCarriesThePlayerAndStepsPhysicsPerFrameWhileHeRides) {
    GameObject* platform = Node("Platform");
    auto* box = Node("Ride", Vector3(0, 1, 0), platform->transform())->AddComponent<BoxPlayerInParent>();
    box->OnTriggerStay(PlayerCollider());
    // The player is attached to the parent of the ride box, not to the box itself.
    EXPECT_EQ(player->transform()->parent(), platform->transform());
    EXPECT_EQ(Physics::simulationMode(), SimulationMode::PerFrame);
    box->OnTriggerExit(PlayerCollider());
    EXPECT_EQ(player->transform()->parent(), nullptr);
    EXPECT_EQ(Physics::simulationMode(), SimulationMode::FixedUpdate);

    box->OnTriggerStay(PlayerCollider());
    // Disabled with the rider still inside and no exit call, so the component must restore the
    // physics mode on its own.
    box->SetEnabled(false);
    EXPECT_EQ(Physics::simulationMode(), SimulationMode::FixedUpdate) << "disabling switches back";
    box->SetEnabled(true);
    box->OnTriggerStay(PlayerCollider());
    Object::Destroy(player->gameObject());  // a respawn while riding
    Frames(2);
    EXPECT_EQ(Physics::simulationMode(), SimulationMode::FixedUpdate) << "a rider gone inside never leaves";
}

}  // namespace
}  // namespace vorn
