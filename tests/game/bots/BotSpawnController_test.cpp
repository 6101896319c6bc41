// The bot spawner: the first bot 7-10 s after creation, half a metre behind the checkpoint's
// route target facing away, the wait for a free place among maxBot, the end of the route, and
// return volumes.
#include "game/bots/BotSpawnController.h"

#include <gtest/gtest.h>

#include "game/bots/AIBot.h"
#include "game/bots/ControllerBot.h"
#include "tests/game/enemies/EnemyCourse.h"

namespace vorn {
namespace {

// Builds a course, a bot template and its pools, then checks when and where a spawner puts bots.
// Each test calls Spawner for a route of targets, steps simulated time at 60 frames a second and
// reads the spawner's listBotAI. The stored checkpoint index set in SetUp selects the route target
// the bot is placed at, so a test that needs another one must set it before it runs any frames.
class BotSpawnTest : public test::CourseTest {
protected:
    void SetUp() override {
        BuildCourse();
        GameObject* bot = Template("Bot");
        bot->AddComponent<NavMeshAgent>()->SetStoppingDistance(0.3f);
        bot->AddComponent<ControllerBot>();
        bot->AddComponent<AIBot>();
        pools = Pools({{"AIBot", bot}, {"SmokeBot", Template("Smoke")}});
        SetPlayerCheckPoint(1);
    }
    // A spawner over a route of `count` targets along z, each facing +x.
    BotSpawnController* Spawner(int count, int maxBot = 5) {
        GameObject* go = GameObject::Create("Spawner");
        // The object stays inactive until the route and maxBot are set, so the controller is first
        // enabled with both in place.
        go->SetActive(false);
        GameObject* route = GameObject::Create("Route");
        for (int i = 0; i < count; ++i) {
            GameObject* t = GameObject::Create("T" + std::to_string(i), route->transform());
            // Target i stands at z = -10 + 4i, so six targets run from z -10 to 10, all on the
            // floor.
            t->transform()->SetPositionAndRotation({0, 0, -10.0f + 4 * i}, Quaternion::Euler(0, 90, 0));
        }
        auto* s = go->AddComponent<BotSpawnController>();
        s->parentTargetMove = route->transform();
        s->maxBot = maxBot;
        go->SetActive(true);
        return s;
    }
    PoolManager* pools = nullptr;
};

TEST_F(BotSpawnTest, TheFirstBotStandsBehindTheCheckpointTargetFacingAway) {
    BotSpawnController* s = Spawner(6);
    ASSERT_EQ(s->listTargetMove.size(), 6u);
    Seconds(6.95);
    EXPECT_TRUE(s->listBotAI.empty());
    // 6.95 s is 417 frames; 185 more end at about 10.03 s, just inside the 10.05 s limit below.
    ASSERT_TRUE(Until([&] { return !s->listBotAI.empty(); }, 3 * 60 + 5));
    EXPECT_LE(Time::time(), 10.05f);
    AIBot* bot = s->listBotAI[0].get();
    const Transform* target = s->listTargetMove[1].get();
    // The target's yaw of 90 faces +x, so behind it is -x: the bot is expected near (-0.5, 0, -6),
    // with the opposite heading of 270.
    EXPECT_LT(Vector3::Distance(bot->transform()->position(), target->position() - Vector3(0.5f, 0, 0)), 0.1f);
    EXPECT_NEAR(bot->transform()->eulerAngles().y, 270, 0.5f);
    EXPECT_EQ(bot->numberCheckPoint, 1);
    EXPECT_EQ(bot->targetRandom.get(), target);
    EXPECT_EQ(bot->BotAIState, BotAIState::MoveToTarget);
    EXPECT_EQ(pools->activeObjects["SmokeBot"].size(), 1u);
}

TEST_F(BotSpawnTest, AFullCourseWaitsForAFreePlaceWithoutASecondRandomWait) {
    BotSpawnController* s = Spawner(6, 1);
    ASSERT_TRUE(Until([&] { return s->listBotAI.size() == 1; }, 11 * 60));
    Seconds(12);  // past any random wait
    ASSERT_EQ(s->listBotAI.size(), 1u);
    AIBot* first = s->listBotAI[0].get();
    first->ReturnBot();
    Frames(2);
    ASSERT_EQ(s->listBotAI.size(), 1u);
    // The size of the list cannot show this alone, because a returned bot may still be listed; the
    // active flag tells a placed bot from a returned one.
    EXPECT_TRUE(s->listBotAI[0]->gameObject()->activeSelf()) << "placed in the first frame with room";
}

TEST_F(BotSpawnTest, NoBotsOnceThePlayerReachesTheLastRouteEntry) {
    // Index 5 is the last of six entries, and 25 s is well past the longest first wait of 10 s.
    SetPlayerCheckPoint(5);
    BotSpawnController* s = Spawner(6);
    Seconds(25);
    EXPECT_TRUE(s->listBotAI.empty());
}

TEST_F(BotSpawnTest, DisablingReturnsItsBotsAndAReturnVolumeTakesOne) {
    BotSpawnController* s = Spawner(6, 2);
    ASSERT_TRUE(Until([&] { return s->listBotAI.size() == 2; }, 25 * 60));
    auto* box = GameObject::Create("Return")->AddComponent<BoxReturnBot>();
    // The collider sits on a child of the bot, so the volume has to find the bot from a part of
    // its body.
    GameObject* collider = GameObject::Create("Body", s->listBotAI[0]->transform());
    box->OnTriggerEnter(collider->AddComponent<SphereCollider>());
    EXPECT_FALSE(s->listBotAI[0]->gameObject()->activeSelf());
    EXPECT_TRUE(s->listBotAI[1]->gameObject()->activeSelf());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->listBotAI[1]->gameObject()->activeSelf());
}

}  // namespace
}  // namespace vorn
