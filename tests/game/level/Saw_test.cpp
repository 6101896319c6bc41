#include "game/level/Saw.h"

#include "game/level/Coin.h"
#include "game/level/LevelFixture.h"
#include "game/level/MaterialRollingOffset.h"

namespace vorn {
namespace {

class TrapTest : public test::LevelTest {};

// Defaults: 2 m/s and 180 degrees a second, so a 10 m track takes 5 s a way and the blade
// turns half a revolution a second, reversing its spin at each end.
TEST_F(TrapTest, ASawCrossesTenMetresInFiveSecondsAndReversesAtEachEnd) {
    GameObject* go = Node("SawTrap");
    auto* s = go->AddComponent<Saw>();
    s->pointB = Node("B", Vector3(10, 1, 0))->transform();
    s->pointA = Node("A", Vector3(0, 1, 0))->transform();
    s->saw = Node("Blade", Vector3(10, 1, 0))->transform();  // starts at B, heading for A
    Seconds(1);
    EXPECT_NEAR(s->saw->position().x, 8, 0.05f);
    EXPECT_NEAR(s->saw->localEulerAngles().z, 180, 1);
    Seconds(3.9);  // 4.9 s: 0.2 m short of A
    EXPECT_FALSE(s->isAtA);
    EXPECT_NEAR(s->saw->position().x, 0.2f, 0.05f);
    Seconds(0.1);  // 5 s: arrived (within 0.05 m), turned round
    EXPECT_TRUE(s->isAtA);
    EXPECT_EQ(s->rotateDirection, -1);
    Seconds(4.9);
    EXPECT_TRUE(s->isAtA);
    Seconds(0.1);
    EXPECT_FALSE(s->isAtA);
    EXPECT_EQ(s->rotateDirection, 1);
    EXPECT_GT(s->saw->position().x, 9.8f);
}

TEST_F(TrapTest, TheBeltScrollsItsMaterialAndABadSlotIsReported) {
    GameObject* belt = Node("Belt");
    belt->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
    belt->AddComponent<MeshRenderer>();
    auto* roll = belt->AddComponent<MaterialRollingOffset>();
    roll->speedY = -0.5f;
    Seconds(2);
    EXPECT_NEAR(belt->GetComponent<MeshRenderer>()->material()->mainTextureOffset().y, -1, 0.02f);
    LogCapture cap;
    GameObject* bad = Node("Bad");
    bad->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
    bad->AddComponent<MeshRenderer>();
    bad->SetActive(false);
    bad->AddComponent<MaterialRollingOffset>()->numberMaterial = 3;
    bad->SetActive(true);
    Frames(2);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "material 3 of 1"));
}

TEST_F(TrapTest, ACoinIsWorthTenSavesItsFlagAndRefreshesTheCounterAtOnce) {
    Pools();
    MakePlayer();
    int refreshed = 0;
    LevelSeams::OnChangedTextCoin = [&] {
        ++refreshed;
        EXPECT_EQ(DataManager::CoinUtility()->Profile.Coin, 10) << "the counter reads the new total";
    };
    auto* coin = Node("Coin", Vector3(0, 1, 3))->AddComponent<Coin>();
    coin->SetIDCoin(2);
    EXPECT_EQ(coin->GetIDCoin(), 2);
    coin->OnTriggerEnter(PlayerCollider());
    coin->OnTriggerEnter(PlayerCollider());  // a second contact in the same step
    const auto& profile = DataManager::CoinUtility()->Profile;
    EXPECT_EQ(profile.Coin, 10);
    EXPECT_TRUE(profile.ListCoin[0]->ListCoinMap[2]);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    EXPECT_EQ(Taken("ColliderCoin"), 1u);
}

}  // namespace
}  // namespace vorn
