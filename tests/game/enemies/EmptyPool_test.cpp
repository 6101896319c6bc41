// A pool that hands out nothing (a tag missing from the content, or every object in use): the
// spot boss, the ball chute and the bot spawner skip that one request with a log line and go on.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/bots/AIBot.h"
#include "game/bots/BotSpawnController.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/enemies/FireBallControl.h"
#include "tests/game/enemies/EnemyCourse.h"

namespace vorn {
namespace {

class EmptyPoolTest : public test::CourseTest {
protected:
    void SetUp() override {
        BuildCourse();
        Pools({});
        SetPlayerCheckPoint(1);
    }
};

TEST_F(EmptyPoolTest, RequestsThePoolCannotServeAreSkippedWithALogLine) {
    LogCapture log;
    Player({0, 0, 10});

    GameObject* bossGo = GameObject::Create("SpotBoss");
    auto* spot = bossGo->AddComponent<EnemyAttackSpot>();
    spot->hitPoint = Marker("Eye", bossGo, {0, 2, 0});

    GameObject* chute = GameObject::Create("Chute");
    chute->AddComponent<FireBallControl>();

    GameObject* spawnerGo = GameObject::Create("Spawner");
    spawnerGo->SetActive(false);
    GameObject* route = GameObject::Create("Route");
    for (int i = 0; i < 4; ++i)
        GameObject::Create("T" + std::to_string(i), route->transform())->transform()->SetPosition({0, 0, 4.0f * i});
    auto* spawner = spawnerGo->AddComponent<BotSpawnController>();
    spawner->parentTargetMove = route->transform();
    spawnerGo->SetActive(true);

    Frames(1);
    spot->SetShooting(true);
    Seconds(12);

    EXPECT_FALSE(spot->laser);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no laser from the pool \"LaserBoss\""));
    EXPECT_TRUE(spawner->listBotAI.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no bot from the pool \"AIBot\""));
    EXPECT_TRUE(chute->GetComponent<FireBallControl>()->listFireBall.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no ball from the pool \"FireBall\""));
    EXPECT_TRUE(bossGo->activeSelf() && chute->activeSelf() && spawnerGo->activeSelf());
}

}  // namespace
}  // namespace vorn
