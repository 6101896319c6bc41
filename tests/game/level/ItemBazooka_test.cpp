/*
 * Runs a bazooka pickup and the launcher it arms through simulated time. Both are ItemBazooka
 * components, told apart by bazookaPickUp: the pickup carries target, damage and the boss's attack
 * spot, while the launcher waits as an inactive child of the player. A touch hands the values over
 * and switches the launcher on, after which rockets are counted through a hook rather than looked
 * for in the scene. Game state, the panel flag and the two deaths are changed between time steps
 * to see what stops the shots or brings the pickup back.
 */
#include "game/level/ItemBazooka.h"

#include "game/enemies/EnemyAttackSpot.h"
#include "game/flow/ControllerGame.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class BazookaTest : public test::LevelTest {
protected:
    BazookaTest() {
        GameObject::Create("ControllerGame")->AddComponent<ControllerGame>()->GameState = GameState::Playing;
        Pools();
        player = MakePlayer();
        GameObject* launcherGo = Node("Launcher", Vector3(0, 1.4f, 0), player->transform());
        launcher = launcherGo->AddComponent<ItemBazooka>();
        launcher->hitPoint = launcherGo->transform();
        launcherGo->SetActive(false);
        player->GetComponent<ControllerPlayer>()->bazooka = launcherGo;
        boss = Node("Boss", Vector3(0, 0, 30));
        GameObject* pickupGo = Node("Pickup", Vector3(0, 0, 5));
        pickupGo->AddComponent<BoxCollider>()->SetIsTrigger(true);
        pickupGo->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
        pickupGo->AddComponent<MeshRenderer>();
        pickup = pickupGo->AddComponent<ItemBazooka>();
        pickup->bazookaPickUp = true;
        pickup->targetEnemy = boss->transform();
        pickup->damageBazooka = 25;
        pickup->attackSpot = boss->AddComponent<EnemyAttackSpot>();
        // Reads the member at each call, so a test can hide or show the panel in the middle of a
        // run.
        LevelSeams::IsActivePanelShootBazooka = [this] { return panelShown; };
        // Target and damage were set on the pickup alone, so a rocket passes these checks only if
        // the launcher was given both.
        LevelSeams::SetPosAndDamageRocket = [this](GameObject*, Transform* t, float d) {
            ++rockets;
            EXPECT_EQ(t, boss->transform());
            EXPECT_EQ(d, 25);
        };
        Frames(1);
    }
    bool PickupShown() const { return pickup->meshBazooka->enabled() && pickup->boxCollider->enabled(); }

    MovementPlayer* player = nullptr;
    ItemBazooka* launcher = nullptr;
    ItemBazooka* pickup = nullptr;
    GameObject* boss = nullptr;
    bool panelShown = true;
    int rockets = 0;
};

TEST_F(BazookaTest, ThePickupArmsTheLauncherWithItsTargetAndDamage) {
    pickup->OnTriggerEnter(PlayerCollider());
    EXPECT_TRUE(launcher->gameObject()->activeSelf());
    EXPECT_EQ(launcher->targetEnemy.get(), boss->transform());
    EXPECT_EQ(launcher->damageBazooka, 25);
    EXPECT_FALSE(PickupShown());
}

// One rocket per 5 s, only while the shoot-bazooka panel shows; a missed turn waits a
// whole interval again.
TEST_F(BazookaTest, TheLauncherFiresEveryFiveSecondsOnlyWhileThePanelShows) {
    pickup->Interact();
    Seconds(4.9);
    EXPECT_EQ(rockets, 0);
    Seconds(0.2);
    EXPECT_EQ(rockets, 1);
    EXPECT_EQ(Taken("Rocket"), 1u);
    // The panel is hidden from 5.1 s to 10.1 s, across the turn at 10 s. Shown again, it brings no
    // late shot by 14.9 s; the next rocket comes at 15 s, before the check at 15.2 s.
    panelShown = false;
    Seconds(5);
    EXPECT_EQ(rockets, 1);
    panelShown = true;
    Seconds(4.8);
    EXPECT_EQ(rockets, 1);
    Seconds(0.3);
    EXPECT_EQ(rockets, 2);
    ControllerGame::Current()->GameState = GameState::Pause;
    Seconds(5.1);
    EXPECT_EQ(rockets, 2) << "nothing during Pause";
    ControllerGame::Current()->GameState = GameState::Playing;
    player->Die(false);
    Seconds(10.1);
    EXPECT_EQ(rockets, 2) << "nothing after the player's death";
}

// 10.1 s would hold two turns of the 5 s interval.
TEST_F(BazookaTest, ThePickupNeverFiresAndTouchingItDeadDoesNothing) {
    Seconds(10.1);
    EXPECT_EQ(rockets, 0);
    player->Die(false);
    pickup->Interact();
    EXPECT_FALSE(launcher->gameObject()->activeSelf());
    EXPECT_TRUE(PickupShown());
}

TEST_F(BazookaTest, ThePickupComesBackWithinASecondOfTheCarriersDeath) {
    pickup->Interact();
    Seconds(2.5);
    EXPECT_FALSE(PickupShown());
    player->Die(false);
    // Death comes at 2.5 s, and 1.05 s is a whole second plus a small margin.
    Seconds(1.05);
    EXPECT_TRUE(PickupShown());
    EXPECT_FALSE(pickup->corActiveBazooka.IsRunning());
}

TEST_F(BazookaTest, ThePickupIsGoneForGoodOnceItsBossIsDead) {
    pickup->Interact();
    Seconds(1.5);
    // The player is still alive here, so it is the boss's death that takes the whole object away.
    boss->GetComponent<EnemyAttackSpot>()->SetDeath();
    Seconds(1.05);
    EXPECT_FALSE(pickup->gameObject()->activeSelf());
}

}  // namespace
}  // namespace vorn
