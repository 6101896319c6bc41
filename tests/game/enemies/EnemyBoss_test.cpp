// Bosses and their shots: the spot boss's interval, flight and catch-up after a pause, its area,
// lasers that hurt, kill and burst once, four 25-damage rockets on the boss bar, rockets that
// explode once (also on arriving), the sleeping beast's timing and the enemy health rules.
#include <gtest/gtest.h>

#include "game/enemies/BoxEnemyChase.h"
#include "game/enemies/ControllerEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/enemies/EnemyHealthBar.h"
#include "game/enemies/EnemySleep.h"
#include "game/enemies/HealthBossUI.h"
#include "game/enemies/LaserBoss.h"
#include "game/enemies/RocketShootEnemy.h"
#include "game/flow/ControllerGame.h"
#include "tests/game/enemies/EnemyCourse.h"

namespace vorn {
namespace {

// Exercises the bosses and their projectiles by calling trigger handlers directly, or by letting
// frames run where flight and timing matter. Lasers and rockets come from pools made in SetUp, so
// a shot that ends shows up as an inactive object, and its burst as an active one under another
// tag. The two hooks record each switch of the panel and the launcher in order, which lets a test
// compare the whole sequence. No navigation mesh is built, as nothing here walks on one.
class EnemyBossTest : public test::CourseTest {
protected:
    void SetUp() override {
        // The shot components go onto the templates before Pools creates its objects from them.
        laserTemplate = Template("Laser");
        laserTemplate->AddComponent<LaserBoss>();
        rocketTemplate = Template("Rocket");
        rocketTemplate->AddComponent<RocketShootEnemy>();
        pools = Pools({{"LaserBoss", laserTemplate},
                       {"ExplosionLaser", Template("Burst")},
                       {"Rocket", rocketTemplate},
                       {"SmokeRocket", Template("Smoke")}});
        EnemyHooks::activePanelShootBazoka = [this](bool on) { panel.push_back(on); };
        EnemyHooks::activeBazooka = [this](bool on) { launcher.push_back(on); };
    }
    EnemyAttackSpot* Spot() {
        GameObject* go = GameObject::Create("SpotBoss");
        auto* spot = go->AddComponent<EnemyAttackSpot>();
        // Marker sets a world position, so lasers start at (0, 2, 0) while the boss stands at the
        // origin.
        spot->hitPoint = Marker("Eye", go, {0, 2, 0});
        spot->damage = 25;
        return spot;
    }
    size_t ActiveCount(const char* tag) const { return pools->activeObjects[tag].size(); }

    GameObject* laserTemplate = nullptr;
    GameObject* rocketTemplate = nullptr;
    PoolManager* pools = nullptr;
    std::vector<bool> panel, launcher;
};

TEST_F(EnemyBossTest, ASpotBossFiresEveryThreeSecondsAndEachLaserFlies90Metres) {
    // At 150 m the player is beyond the 90 m a laser covers between two shots, so the flight is
    // not cut short by a hit.
    Player({0, 0, 150});
    EnemyAttackSpot* spot = Spot();
    Frames(1);
    EXPECT_NEAR(spot->transform()->forward().z, 1, 1e-4f) << "faces the player";
    spot->SetShooting(true);
    Seconds(2.95);
    EXPECT_FALSE(spot->laser);
    // Frame 177 is just before the 3 s interval and frame 183 just after it, which brackets the
    // shot.
    Seconds(0.1);
    ASSERT_TRUE(spot->laser);
    Transform* first = spot->laser.get();
    EXPECT_NEAR(spot->directionLaser.magnitude(), 1, 1e-4f);
    // The aim point is one metre above the player's position, which is at y 0.
    EXPECT_EQ(spot->posPlayer, Vector3(0, 1, 150));
    Seconds(3);
    // The second shot has replaced the first in spot->laser; the first covered 90 m in 3 s, or 30
    // m/s, and stops there.
    ASSERT_NE(spot->laser.get(), first);
    const Vector3 frozen = first->position();
    EXPECT_NEAR(Vector3::Distance(frozen, {0, 2, 0}), 90, 1.0f);
    Seconds(1);
    EXPECT_EQ(first->position(), frozen) << "only the laser fired last flies";
}

TEST_F(EnemyBossTest, AfterALongPauseTheBossFiresInTheFirstFrameOfPlay) {
    GameObject* gameGo = GameObject::Create("Game");
    auto* game = gameGo->AddComponent<ControllerGame>();
    game->GameState = GameState::Pause;
    Player({0, 0, 150});
    EnemyAttackSpot* spot = Spot();
    spot->SetShooting(true);
    // The pause outlasts the 3 s interval, and no laser may appear during it.
    Seconds(5);
    EXPECT_FALSE(spot->laser);
    game->GameState = GameState::Playing;
    // One frame is enough because the paused time counts towards the interval; a timer that stood
    // still would need about 3 s more.
    Frames(1);
    EXPECT_TRUE(spot->laser);
}

TEST_F(EnemyBossTest, LeavingTheBossAreaFreezesTheLaserAndHidesThePanel) {
    MovementPlayer* mp = Player({0, 0, 150});
    EnemyAttackSpot* spot = Spot();
    auto* area = GameObject::Create("Area")->AddComponent<BoxEnemyChase>();
    area->TypeBoss = TypeBoss::BossOnSpot;
    area->enemyAttackSpot = spot;
    Collider* body = mp->GetComponent<Collider>();
    area->OnTriggerEnter(body);
    EXPECT_TRUE(spot->isShooting);
    // Half a second past the first shot, so the laser is still in flight when the player leaves.
    Seconds(3.5);
    ASSERT_TRUE(spot->laser);
    area->OnTriggerExit(body);
    const Vector3 at = spot->laser->position();
    Seconds(1);
    EXPECT_EQ(spot->laser->position(), at);
    EXPECT_FALSE(spot->isShooting);
    // Entering shows the panel and leaving hides it, once each.
    EXPECT_EQ(panel, (std::vector<bool>{true, false}));
}

TEST_F(EnemyBossTest, ALaserOfDamage100KillsTheUnshieldedPlayerAndNamesTheBoss) {
    // Stored index 2 becomes "cp_3" in the defeat reason.
    Map(6, 2);
    MovementPlayer* mp = Player({0, 0, 5});
    Collider* body = mp->GetComponent<Collider>();
    GameObject* shot = pools->GetFromPool("LaserBoss", {0, 1, 5}, Quaternion::identity);
    auto* laser = shot->GetComponent<LaserBoss>();
    laser->SetDamageLaser(100);
    PlayerController()->ActiveShield(true);
    laser->OnTriggerEnter(body);
    EXPECT_FALSE(mp->IsPlayerDie()) << "the shield takes it";
    PlayerController()->ActiveShield(false);
    laser->OnTriggerEnter(body);
    // A repeated contact after the death must not log a second defeat.
    laser->OnTriggerEnter(body);
    EXPECT_TRUE(mp->IsPlayerDie());
    EXPECT_EQ(DefeatReasons(), (std::vector<std::string>{"laser_boss_cp_3"}));
    EXPECT_TRUE(shot->activeSelf()) << "the player stands on Default: the laser flies on";
}

TEST_F(EnemyBossTest, QuarterLasersTakeFourHitsOnThePlayersBar) {
    MovementPlayer* mp = Player({0, 0, 5});
    for (int hit = 1; hit <= 4; ++hit) {
        GameObject* shot = pools->GetFromPool("LaserBoss", {0, 1, 5}, Quaternion::identity);
        // No damage is set, so the laser's own default applies: three hits leave the player alive
        // and the fourth kills.
        shot->GetComponent<LaserBoss>()->OnTriggerEnter(mp->GetComponent<Collider>());
        // The laser goes back each round, as the pool was created with a single one.
        pools->ReturnToPool("LaserBoss", shot);
        EXPECT_EQ(mp->IsPlayerDie(), hit == 4) << hit;
    }
}

TEST_F(EnemyBossTest, ALaserBurstsOnceOffTheDefaultLayer) {
    GameObject* ground = GameObject::Create("Ground");
    // Any layer other than Default makes the laser burst; the wall keeps Default and is flown
    // through.
    ground->SetLayer(8);
    auto* floor = ground->AddComponent<BoxCollider>();
    auto* wall = GameObject::Create("Wall")->AddComponent<BoxCollider>();  // Default layer
    GameObject* shot = pools->GetFromPool("LaserBoss", {0, 1, 0}, Quaternion::identity);
    auto* laser = shot->GetComponent<LaserBoss>();
    laser->OnTriggerEnter(wall);
    EXPECT_TRUE(shot->activeSelf());
    laser->OnTriggerEnter(floor);
    // The laser has already burst, so this contact must not add a second explosion.
    laser->OnTriggerEnter(floor);
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_EQ(ActiveCount("ExplosionLaser"), 1u);
}

TEST_F(EnemyBossTest, FourRocketsOf25EmptyTheBossBarAndTheFourthKillsTheBoss) {
    GameObject* hud = GameObject::Create("BossBar");
    auto* bar = hud->AddComponent<HealthBossUI>();
    EXPECT_EQ(bar->progress, 1);
    GameObject* bossGo = GameObject::Create("Boss");
    auto* bossCollider = bossGo->AddComponent<BoxCollider>();
    auto* boss = bossGo->AddComponent<ControllerEnemy>();
    int deaths = 0;
    boss->monsterDie.AddListener([&] { ++deaths; });
    // Each rocket takes 25 of 100: after the third, 100 - 75 leaves 0.25 on the bar.
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        GameObject* go = pools->GetFromPool("Rocket", {0, 1, -10}, Quaternion::identity);
        auto* rocket = go->GetComponent<RocketShootEnemy>();
        // Target and damage are given after the rocket leaves the pool and before its contact,
        // which reads them.
        rocket->SetPosAndDamageRocket(bossGo->transform(), 25);
        rocket->OnTriggerEnter(bossCollider);
        rocket->OnTriggerEnter(bossCollider);  // a second contact in the same step
        EXPECT_NEAR(bar->progress, expected[i], 1e-5f) << i;
        EXPECT_FALSE(go->activeSelf());
        EXPECT_EQ(deaths, i == 3 ? 1 : 0) << i;
    }
    // The boss's death switches off the panel and the launcher, each exactly once over the four
    // rockets.
    EXPECT_EQ(panel, (std::vector<bool>{false}));
    EXPECT_EQ(launcher, (std::vector<bool>{false}));
    EXPECT_FALSE(bossCollider->enabled());
    EXPECT_EQ(ActiveCount("SmokeRocket"), 4u) << "one explosion per rocket";
}

TEST_F(EnemyBossTest, ARocketFliesAtTenMetresASecondAndExplodesOnArriving) {
    GameObject* target = Point("DeadBoss", {0, 0, 10});
    GameObject* go = pools->GetFromPool("Rocket", {0, 0, 0}, Quaternion::identity);
    auto* rocket = go->GetComponent<RocketShootEnemy>();
    rocket->SetPosRocket(target->transform());
    // 30 frames at 10 m/s make 5 m; the next 36 would make 11 m, past the target at 10 m.
    Seconds(0.5);
    EXPECT_NEAR(go->transform()->position().z, 5, 0.2f);
    Seconds(0.6);
    EXPECT_FALSE(go->activeSelf()) << "the raised point is out of reach: it explodes at the target";
    EXPECT_EQ(ActiveCount("SmokeRocket"), 1u);
}

TEST_F(EnemyBossTest, TheSleepingBeastKillsAtOnceAndSleepsAgainAfterItsAttack) {
    // Stored index 0 with numberEnemy 7 gives "enemy_7_cp_1".
    Map(3, 0);
    MovementPlayer* mp = Player({0, 0, 3});
    GameObject* go = GameObject::Create("Beast");
    GameObject* cam = GameObject::Create("Close", go->transform());
    cam->SetActive(false);
    auto* beast = go->AddComponent<EnemySleep>();
    beast->cameraAttack = cam;
    beast->timeAnimAttack = 1.5f;
    beast->numberEnemy = 7;
    beast->OnTriggerEnter(mp->GetComponent<Collider>());
    EXPECT_TRUE(mp->IsPlayerDie());
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_TRUE(beast->canAttack);
    // The beast is still attacking, so this call must neither restart the attack nor log another
    // defeat.
    beast->EnemyAttack();  // a second contact while it attacks
    // Just past the 1.5 s animation the close-up is off, yet canAttack still holds; it clears
    // somewhere between 1.6 and 2.6 s.
    Seconds(1.6);
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_TRUE(beast->canAttack);
    Seconds(1.0);
    EXPECT_FALSE(beast->canAttack);
    EXPECT_EQ(DefeatReasons(), (std::vector<std::string>{"enemy_7_cp_1"}));
    EXPECT_GT(Vector3::Dot(go->transform()->forward(), Vector3::forward), 0.99f) << "turned to the player";
}

TEST_F(EnemyBossTest, EnemyHealthStaysInRangeAndReportsWhatChanged) {
    auto* h = GameObject::Create("Enemy")->AddComponent<EnemyHealthBar>();
    std::vector<float> changes;
    int empties = 0;
    h->OnHealthChanged.AddListener([&](float c) { changes.push_back(c); });
    h->OnHealthEmpty.AddListener([&] { ++empties; });
    h->SetHealth(150);  // above the maximum: clamped, and so is the change
    EXPECT_EQ(h->CurrentHealth(), 100);
    h->TakeDamage(30);
    h->AddHealth(50);
    h->TakeDamage(500);
    h->TakeDamage(10);  // dead: nothing
    h->AddHealth(10);   // dead: nothing
    // Health starts at 100, so the clamped 150 changes nothing and is not reported. Then 100 - 30
    // = 70, adding 50 stops at 100 and reports 30, and the blow of 500 reports only the 100 that
    // was left.
    EXPECT_EQ(changes, (std::vector<float>{-30, 30, -100}));
    EXPECT_EQ(empties, 1);
    EXPECT_FALSE(h->IsAlive());
    // With a maximum of 0 any health is clamped to 0, and a negative maximum is itself raised to
    // 0.
    h->SetMaxHealth(0);
    h->SetHealth(20);
    EXPECT_EQ(h->CurrentHealth(), 0);
    h->SetMaxHealth(-5);
    EXPECT_EQ(h->MaxHealth(), 0);
    // Raising the maximum from 0 refills the health to the new maximum, even after a death, and
    // reports the change of 60.
    h->SetMaxHealth(60);
    EXPECT_EQ(h->CurrentHealth(), 60);
    EXPECT_EQ(changes.back(), 60);
}

}  // namespace
}  // namespace vorn
