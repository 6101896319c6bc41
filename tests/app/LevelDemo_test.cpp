// The level course, headless, with the real player: each object is walked into and does its
// part; and every scene of the build passes the level checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/level/BoxGreenLightRedLight.h"
#include "game/level/BoxJumpscare.h"
#include "game/level/DoorLightController.h"
#include "game/level/ItemBazooka.h"
#include "game/level/ItemRock.h"
#include "game/level/ItemSwitchChain.h"
#include "game/level/LevelSeams.h"
#include "game/level/LevelValidator.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "services/API.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Boots the real runtime on a fresh settings store for each test. The data path, store and seams
// are static state set before the runtime exists, and the destructor puts the init block time back
// and clears the player registry because both outlive the test.
class LevelDemoTest : public ::testing::Test {
protected:
    LevelDemoTest() {
        Application::SetPersistentDataPath(data_.path());
        PlayerPrefs::Open(data_.path() + "/prefs.db");
        API::SetInitBlockSeconds(0);
        LevelSeams::Reset();
        rt_ = std::make_unique<Runtime>();
    }
    ~LevelDemoTest() override {
        // The runtime is shut down and destroyed here, in the destructor's body, while the
        // temporary folder still exists: data_ goes only after the body ends.
        rt_->Shutdown();
        rt_.reset();
        API::SetInitBlockSeconds(0.25);
        PlayerManager::Clear();
    }
    // Adding 0.5 before the cast rounds to the nearest frame, so a product just under a whole
    // number does not lose one: 0.05 s gives 3 + 0.5, cut to 3 frames.
    void Seconds(double s) { rt_->RunFrames(static_cast<int>(s * 60 + 0.5), 1.0 / 60); }
    static MovementPlayer* Player() { return PlayerManager::GetPlayer<MovementPlayer>(); }
    // Stands the player at the object (plus offset) and lets the physics see it.
    void Visit(const std::string& path, const Vector3& offset = Vector3::zero, double seconds = 0.2) {
        GameObject* go = GameObject::Find(path);
        // A failed ASSERT leaves only this helper, not the test that called it, so the path is
        // attached to the message to show which visit went wrong.
        ASSERT_NE(go, nullptr) << path;
        ASSERT_NE(Player(), nullptr);
        Player()->transform()->SetPosition(go->transform()->position() + offset);
        Seconds(seconds);
    }
    test::TempDir data_;
    std::unique_ptr<Runtime> rt_;
};

// One continuous run, not a set of separate cases: what the player picks up stays with them, so
// the order of visits matters. The TNT, for example, has to be collected before the rock can use
// it up.
TEST_F(LevelDemoTest, EveryObjectOfTheCourseWorksWhenThePlayerUsesIt) {
    ASSERT_TRUE(rt_->Boot("LevelDemo"));
    Seconds(0.3);
    ASSERT_NE(Player(), nullptr);

    Visit("Coin1", Vector3(0, -0.9f, 0));
    EXPECT_FALSE(GameObject::Find("Coin1"));
    // An absolute total works because the store was opened in a new folder, so no coins from an
    // earlier run are counted.
    EXPECT_EQ(DataManager::CoinUtility()->Profile.Coin, 10);

    Visit("ButtonCircle", Vector3(0, 0, -0.5f), 2);
    EXPECT_TRUE(GameObject::Find("Bridge")) << "the round button shows the bridge";

    Visit("ItemHammer", Vector3::zero, 0.2);
    EXPECT_TRUE(DataManager::SelfUtility()->Profile.Hammer);

    Visit("ItemBazooka");
    // This is the launcher the player carries, a different object from the pick-up just visited;
    // the visit switches it on.
    GameObject* launcher = PlayerManager::GetPlayer<ControllerPlayer>()->bazooka.get();
    ASSERT_TRUE(launcher->activeSelf());
    auto* carried = launcher->GetComponent<ItemBazooka>();
    ASSERT_NE(carried, nullptr) << "the player's launcher takes its target by name";
    EXPECT_EQ(carried->targetEnemy.get(), GameObject::Find("GreenLightRedLight/Tower/Head")->transform());
    EXPECT_EQ(carried->damageBazooka, 25);

    Visit("ItemTNT");
    EXPECT_TRUE(PlayerManager::GetPlayer<ControllerPlayer>()->IsCanUsedTNT());
    // Reaching the rock spends the TNT: the flag that was true one visit earlier turns false and
    // the rock's explosion object becomes active.
    Visit("ItemRock", Vector3(0, 0, 0));
    EXPECT_FALSE(PlayerManager::GetPlayer<ControllerPlayer>()->IsCanUsedTNT());
    EXPECT_TRUE(GameObject::Find("ItemRock")->GetComponent<ItemRock>()->TNTExplosion->activeSelf());

    // Buttons 0, 1 and 2 are visited in turn for 2 s (120 frames) each, and the door is checked
    // only after the third.
    for (int i = 0; i < 3; ++i) Visit("DoorLight/Button" + std::to_string(i), Vector3::zero, 2);
    EXPECT_TRUE(GameObject::Find("DoorLight")->GetComponent<DoorLightController>()->isOpened);

    Visit("ChainLever", Vector3::zero, 1.5);
    EXPECT_TRUE(GameObject::Find("ChainLever")->GetComponent<ItemSwitchChain>()->isOpen);

    Visit("ItemEnergyDrink", Vector3::zero, 2.5);
    EXPECT_TRUE(Player()->GetEnergy());
    // The energy state lasts past the drink itself and is ended by this second object.
    Visit("ExitEnergyDrink");
    EXPECT_FALSE(Player()->GetEnergy());

    // Only 3 frames pass, so the upward speed is read before gravity can take it away. The 1.5 s
    // afterwards let the throw play out before the next visit.
    Visit("BounceTable", Vector3(0, 0.5f, 0), 0.05);
    EXPECT_GT(Player()->velocity.y, 0) << "thrown up";
    Seconds(1.5);

    Visit("Jumpscare", Vector3::zero, 0.3);
    EXPECT_TRUE(GameObject::Find("Jumpscare")->GetComponent<BoxJumpscare>()->enemyJumpscare->activeSelf());

    // The stay is 4.8 s, or 288 frames, because the light has to have turned red by the time it is
    // read; changing the light's timing means changing this number too.
    Visit("GreenLightRedLight/Zone", Vector3(0, 0, 2), 4.8);
    EXPECT_TRUE(GameObject::Find("GreenLightRedLight/Zone")->GetComponent<BoxGreenLightRedLight>()->IsRed());
    Visit("GreenLightRedLight/Finish", Vector3::zero, 0.2);
    EXPECT_FALSE(GameObject::Find("GreenLightRedLight/Zone")) << "finished for good";

    Visit("DropTower", Vector3(0, 0.3f, -1.2f), 1);
    // Riding is checked through the hierarchy: the carriage has taken the player as a child, so
    // the player moves with it.
    EXPECT_TRUE(Player()->transform()->IsChildOf(GameObject::Find("DropTower/Carriage")->transform()));
    EXPECT_FALSE(Player()->IsPlayerDie());
}

TEST_F(LevelDemoTest, EveryScenePassesTheLevelChecks) {
    ASSERT_TRUE(rt_->Boot("LevelDemo"));
    int scenes = 0;
    for (const auto& e : std::filesystem::directory_iterator(Application::contentPath() + "/scenes")) {
        if (e.path().extension() != ".json") continue;
        const std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        // ADD_FAILURE does not stop the loop, so one run lists the errors of every scene, each
        // under the scene name traced above.
        for (const ContentError& err : LevelValidator::CheckScene(name)) ADD_FAILURE() << err.what();
        ++scenes;
    }
    // Without a minimum, an empty or wrong folder would pass, since the loop would then check
    // nothing.
    EXPECT_GE(scenes, 5);
}

}  // namespace
}  // namespace vorn
