/*
 * Exercises a trigger zone that alternates between green and red and shoots the player or bots
 * that move while it watches. The cases call the trigger handlers directly, then advance game time
 * with Seconds and Frames so that movements fall in a chosen part of the cycle, which counts from
 * the player's entry. The watch compares positions with references taken when it starts. Bots die
 * in the frame they are caught, the player only after a delay. Later cases cut the cycle short by
 * finish, exit, death or a vanished player and check that no shot follows.
 */
#include "game/level/BoxGreenLightRedLight.h"

#include "engine/render/Renderer.h"
#include "game/bots/AIBot.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class GreenLightTest : public test::LevelTest {
protected:
    GreenLightTest() {
        Pools();
        GameObject* go = Node("Zone");
        go->AddComponent<BoxCollider>()->SetIsTrigger(true);
        zone = go->AddComponent<BoxGreenLightRedLight>();
        zone->boss = Node("Boss", Vector3(0, 0, 20))->transform();
        zone->targetLaserBoss = Node("Muzzle", Vector3(0, 4, 20))->transform();
        zone->planeRedGround = Node("Red");
        GameObject* plate = Node("Plate");
        plate->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cube;
        zone->listMeshPlane.emplace_back(plate->AddComponent<MeshRenderer>());
        GameObject* win = Node("Win", Vector3(0, 0, 18));
        finish = win->AddComponent<BoxWinGreenLightRedLight>();
        // Zone and finish refer to each other, and reaching the finish switches both objects off.
        finish->boxGreenLightRedLight = zone;
        zone->boxWinGreenLightRedLight = finish;
        player = MakePlayer();
        Frames(1);
    }
    void Enter() { zone->OnTriggerEnter(PlayerCollider()); }
    void Move(float metres) {
        player->transform()->SetPosition(player->transform()->position() + Vector3(metres, 0, 0));
    }
    // The bot's collider goes into bots in order of creation, so bots[0] belongs to the first bot
    // made. Making a bot does not tell the zone about it; the case has to pass that collider to
    // OnTriggerEnter.
    AIBot* MakeBot(const Vector3& pos) {
        GameObject* go = Node("Bot", pos);
        bots.push_back(go->AddComponent<BoxCollider>());
        return go->AddComponent<AIBot>();
    }
    Color Plate() const { return zone->listMeshPlane[0]->material()->color(); }

    BoxGreenLightRedLight* zone = nullptr;
    BoxWinGreenLightRedLight* finish = nullptr;
    MovementPlayer* player = nullptr;
    std::vector<Collider*> bots;
};

// Green 4.5 s, the turn 0.5 s, the watch 2 s: 7 s a cycle, the same every time.
TEST_F(GreenLightTest, TheCycleIsGreenTurnWatchAndRepeatsEverySevenSeconds) {
    struct Phase {
        double at;
        bool red, watching;
    };
    // Samples lie 0.1 s either side of most changes: red begins at 4.5, the watch at 5 and green
    // at 7, then again at 11.5, 12 and 14. At 4.6 the zone is already red but not yet watching.
    const Phase phases[] = {{0.1, false, false}, {4.4, false, false}, {4.6, true, false}, {5.1, true, true},
                            {6.9, true, true},   {7.1, false, false}, {11.4, false, false}, {11.6, true, false},
                            {12.1, true, true},  {14.1, false, false}};
    Enter();
    double now = 0;
    for (const Phase& p : phases) {
        // Waits only the difference from the previous sample, so the times in the table stay
        // counted from Enter.
        Seconds(p.at - now);
        now = p.at;
        EXPECT_EQ(zone->IsRed(), p.red) << "at " << p.at << " s";
        EXPECT_EQ(zone->IsWatching(), p.watching) << "at " << p.at << " s";
        EXPECT_EQ(Plate(), p.red ? BoxGreenLightRedLight::kPlateRed : BoxGreenLightRedLight::kPlateGreen) << "at " << p.at << " s";
        EXPECT_EQ(zone->planeRedGround->activeSelf(), p.red) << "at " << p.at << " s";
    }
    EXPECT_FALSE(player->IsPlayerDie());
}

TEST_F(GreenLightTest, TheBossTurnsToTheCourseOnRedAndBack) {
    Enter();
    Seconds(5.2);
    EXPECT_NEAR(zone->boss->localEulerAngles().y, 180, 0.5f);
    // 5.2 + 2.5 = 7.7 s, which is 0.7 s into the next green.
    Seconds(2.5);
    EXPECT_NEAR(std::fmod(zone->boss->localEulerAngles().y + 360, 360), 0, 0.5f);
}

// More than 0.1 m from where the watch began is fatal, 0.2 s after the shot.
TEST_F(GreenLightTest, MovingMoreThanATenthOfAMetreDuringTheWatchIsShot) {
    const struct {
        float metres;
        bool shot;
    } cases[] = {{0.11f, true}, {0.09f, false}, {0.0f, false}, {0.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        player->transform()->SetPosition(Vector3::zero);
        Enter();
        Seconds(5.5);
        Move(c.metres);
        Frames(2);
        EXPECT_EQ(zone->isAttackPlayer, c.shot);
        EXPECT_EQ(Taken("LaserGreenLightRedLight"), c.shot ? 1u : 0u);
        Seconds(0.25);
        EXPECT_EQ(player->IsPlayerDie(), c.shot);
        EXPECT_FALSE(zone->isAttackPlayer);
        if (c.shot) break;  // the dead player is done
        zone->BossStopCheckMove();
    }
}

TEST_F(GreenLightTest, MovingDuringTheTurnIsFree) {
    Enter();
    Seconds(4.7);  // red, the boss still turning
    // The 3 m are covered before the watch opens at 5 s, so the reference is taken at the new
    // place and nothing counts as movement.
    Move(3);
    Seconds(0.5);
    EXPECT_TRUE(zone->IsWatching());
    EXPECT_FALSE(zone->isAttackPlayer);
    Seconds(2);
    EXPECT_FALSE(player->IsPlayerDie());
}

TEST_F(GreenLightTest, AnActiveShieldLetsThePlayerMoveUntilItDrops) {
    auto* cp = player->GetComponent<ControllerPlayer>();
    cp->shield = Node("Shield", Vector3::zero, player->transform());
    cp->ActiveShield(true);
    Enter();
    Seconds(5.3);
    Move(2);
    Seconds(0.5);
    EXPECT_FALSE(zone->isAttackPlayer);
    // The player has stood still since moving 2 m, but the reference is still the one from the
    // start of the watch. Dropping the shield at 5.8 s, before the watch ends at 7 s, therefore
    // gets him shot without another step.
    cp->ActiveShield(false);  // the check repeats every frame of the watch
    Frames(2);
    EXPECT_TRUE(zone->isAttackPlayer);
    Seconds(0.3);
    EXPECT_TRUE(player->IsPlayerDie());
}

TEST_F(GreenLightTest, TwoBotsMovingInOneFrameAreBothShotEachByItsLaser) {
    AIBot* a = MakeBot(Vector3(2, 0, 5));
    AIBot* b = MakeBot(Vector3(-2, 0, 5));
    AIBot* still = MakeBot(Vector3(0, 0, 8));
    // Bots are registered before the player enters, so they are already known when the watch takes
    // its references.
    for (Collider* c : bots) zone->OnTriggerEnter(c);
    Enter();
    Seconds(5.3);
    a->transform()->SetPosition(Vector3(2, 0, 6));
    b->transform()->SetPosition(Vector3(-2, 0, 6));
    // A single frame has to be enough for both bots, as a check that handled one bot per frame
    // would leave the second alive here.
    Frames(1);
    EXPECT_TRUE(a->isDie);
    EXPECT_TRUE(b->isDie);
    EXPECT_FALSE(still->isDie);
    EXPECT_EQ(Taken("LaserGreenLightRedLight"), 2u);
    // Shot bots leave the zone's list, and only the one that stood still remains.
    EXPECT_EQ(zone->listAIBot.size(), 1u);
    Frames(3);
    EXPECT_EQ(Taken("LaserGreenLightRedLight"), 2u) << "a dead bot is shot once";
}

// A bot arriving during the watch resets every bot's reference; the player's stays.
TEST_F(GreenLightTest, ABotArrivingDuringTheWatchResetsTheBotsButNotThePlayer) {
    AIBot* a = MakeBot(Vector3(2, 0, 5));
    zone->OnTriggerEnter(bots[0]);
    Enter();
    Seconds(5.3);
    a->transform()->SetPosition(Vector3(2, 0, 5.05f));  // 0.05: not yet
    Move(0.06f);
    Frames(1);
    MakeBot(Vector3(0, 0, 9));
    zone->OnTriggerEnter(bots[1]);  // new snapshot: a's reference is now 5.05
    // This is 0.12 m from the bot's first reference but 0.07 m from the new one, so it survives
    // only because the reference was replaced. The player gets no such relief: 0.06 + 0.06 = 0.12
    // m is over the limit.
    a->transform()->SetPosition(Vector3(2, 0, 5.12f));
    Move(0.06f);  // the player at 0.12 from the first reference
    Frames(1);
    EXPECT_FALSE(a->isDie);
    EXPECT_TRUE(zone->isAttackPlayer);
}

TEST_F(GreenLightTest, ReachingTheFinishMidRedEndsTheZoneAndNoShotFollows) {
    Enter();
    Seconds(5.5);
    Move(1);
    Frames(1);
    ASSERT_TRUE(zone->isAttackPlayer);  // a laser on its way
    // The finish is reached while the shot is pending, so closing the zone must also cancel the
    // kill and clear isAttackPlayer.
    finish->OnTriggerEnter(PlayerCollider());
    EXPECT_FALSE(zone->gameObject()->activeSelf());
    EXPECT_FALSE(finish->gameObject()->activeSelf());
    Seconds(3);
    EXPECT_FALSE(player->IsPlayerDie());
    EXPECT_FALSE(zone->isAttackPlayer);
}

TEST_F(GreenLightTest, LeavingStopsTheCycleAndTheWatch) {
    AIBot* a = MakeBot(Vector3(2, 0, 5));
    zone->OnTriggerEnter(bots[0]);
    Enter();
    Seconds(5.3);
    zone->OnTriggerExit(PlayerCollider());
    EXPECT_FALSE(zone->IsWatching());
    EXPECT_FALSE(zone->planeRedGround->activeSelf());
    // 3 m is far over the limit, and at 5.3 s the watch would have had until 7 s to run had the
    // player stayed.
    a->transform()->SetPosition(Vector3(5, 0, 5));
    Seconds(3);
    EXPECT_FALSE(a->isDie) << "a watch left running would shoot bots for ever";
}

TEST_F(GreenLightTest, TheShotKillsThePlayerItWasAimedAtAndOnlyWhileAlive) {
    Enter();
    Seconds(5.3);
    Move(1);
    Frames(1);
    ASSERT_TRUE(zone->isAttackPlayer);
    // The shot player already died of something else, and a new player spawned.
    player->Die(false);
    Ref<GameObject> old = player->gameObject();
    Object::Destroy(player->gameObject());
    Frames(1);
    // The new player is in the level when the pending shot falls due, so a shot that looked up the
    // current player at that moment would kill the wrong one.
    MovementPlayer* fresh = MakePlayer(Vector3(0, 0, 1));
    Seconds(0.3);
    EXPECT_FALSE(fresh->IsPlayerDie());
    EXPECT_FALSE(zone->isAttackPlayer);
}

TEST_F(GreenLightTest, APlayerThatVanishesInsideCountsAsHavingLeft) {
    Enter();
    Seconds(5.3);
    Object::Destroy(player->gameObject());
    // No exit handler is called for the destroyed player, so the zone has to notice by itself that
    // he is gone.
    Frames(2);
    EXPECT_FALSE(zone->IsWatching());
    EXPECT_FALSE(zone->planeRedGround->activeSelf());
    AIBot* a = MakeBot(Vector3(2, 0, 5));
    zone->OnTriggerEnter(bots[0]);
    // Had the old cycle kept running, 5.3 + 8 = 13.3 s would fall in its second watch, from 12 to
    // 14 s, and the bot's move below would be fatal.
    Seconds(8);
    EXPECT_FALSE(zone->IsRed()) << "no cycle without a player";
    a->transform()->SetPosition(Vector3(4, 0, 5));
    Frames(2);
    EXPECT_FALSE(a->isDie);
}

TEST_F(GreenLightTest, SnapshotsDropBotsThatDiedOrWentBackToTheirPool) {
    AIBot* dead = MakeBot(Vector3(2, 0, 5));
    AIBot* pooled = MakeBot(Vector3(-2, 0, 5));
    AIBot* live = MakeBot(Vector3(0, 0, 5));
    for (Collider* c : bots) zone->OnTriggerEnter(c);
    dead->SetBotDie();
    pooled->gameObject()->SetActive(false);
    // Called directly to take a snapshot without running the cycle. The bots and their positions
    // are kept in two parallel lists, so both must shrink to the one live bot.
    zone->CheckShootAI();
    ASSERT_EQ(zone->listAICheck.size(), 1u);
    EXPECT_EQ(zone->listAICheck[0].get(), live);
    EXPECT_EQ(zone->listPosAICheck.size(), 1u);
}

TEST_F(GreenLightTest, AfterTheShotTheZoneIsIdleUntilThePlayerEntersAgain) {
    Enter();
    Seconds(5.3);
    Move(1);
    Seconds(0.3);
    ASSERT_TRUE(player->IsPlayerDie());
    EXPECT_EQ(zone->movementPlayer.get(), nullptr);
    // At about 5.6 s an undisturbed cycle would show red until 7 s, so a green plate means the
    // zone stood down as soon as the player was dead.
    EXPECT_EQ(Plate(), BoxGreenLightRedLight::kPlateGreen);
    Seconds(2);
    EXPECT_FALSE(zone->IsRed());
    Seconds(8);
    EXPECT_FALSE(zone->IsRed()) << "the cycle ended with no player inside";
}

}  // namespace
}  // namespace vorn
