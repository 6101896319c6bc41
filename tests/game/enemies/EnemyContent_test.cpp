// The enemy and bot content loads and is wired: prefabs with their components, controllers with
// the states and parameters the code asks for, and the pools of the "Loading" manager.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "framework/core/PoolManager.h"
#include "game/bots/AIBot.h"
#include "game/bots/ControllerBot.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/ControllerEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/enemies/EnemySleep.h"
#include "game/enemies/FireBallControl.h"
#include "game/enemies/LaserBoss.h"
#include "game/enemies/RocketShootEnemy.h"

namespace vorn {
namespace {

class EnemyContentTest : public ::testing::Test {
protected:
    EnemyContentTest() {
        RuntimeOptions o;
        // VORN_CONTENT_DIR must be defined when this is compiled; every path below is resolved
        // inside it.
        o.contentPath = VORN_CONTENT_DIR;
        rt = std::make_unique<Runtime>(o);
    }
    std::unique_ptr<Runtime> rt;
};

TEST_F(EnemyContentTest, ControllersHaveTheStatesAndParametersTheCodeUses) {
    // These names must match the content exactly. When code starts using another parameter or
    // state, add it here so that the content is checked for it.
    const struct {
        const char* path;
        std::vector<const char*> params, states;
    } cases[] = {
        {"Anim/Monster/Controller", {"Idle", "Walk", "Run", "Attack", "Die", "Sleep"}, {"Idle", "Walk", "Run", "Attack", "Die"}},
        {"Anim/Beast/Controller", {"Attack", "Sleep"}, {"Sleep", "Attack"}},
        {"Anim/Bot/Controller", {"Idle", "Run", "Ladder", "Jump", "Die", "Foot", "MultiplierLadder"},
         {"Idle", "Run", "Jump", "Ladder", "Die"}},
    };
    for (const auto& c : cases) {
        auto* ctrl = Resources::Load<AnimatorController>(c.path);
        ASSERT_NE(ctrl, nullptr) << c.path;
        // A lookup gives a negative index for an unknown name. EXPECT lets the loop go on, so one
        // run reports every missing name, while the null check above must stop the test.
        for (const char* p : c.params) EXPECT_GE(ctrl->FindParameter(p), 0) << c.path << " " << p;
        for (const char* s : c.states) EXPECT_GE(ctrl->FindState(s), 0) << c.path << " " << s;
    }
}

TEST_F(EnemyContentTest, PrefabsCarryTheirParts) {
    for (const char* path : {"Enemies/Monster", "Enemies/BossChase"}) {
        auto* go = Resources::Load<GameObject>(path);
        ASSERT_NE(go, nullptr) << path;
        auto* body = go->GetComponent<ControllerEnemy>();
        ASSERT_NE(body, nullptr) << path;
        EXPECT_NE(go->GetComponent<AIEnemy>(), nullptr) << path;
        EXPECT_NE(go->GetComponent<NavMeshAgent>(), nullptr) << path;
        // Asserted step by step, because the next line reads through enemyAnimator and would fail
        // on an empty reference.
        ASSERT_TRUE(body->enemyAnimator) << path;
        ASSERT_TRUE(body->enemyAnimator->animator) << path;
        EXPECT_TRUE(body->cameraAttack && body->skinnedMeshRenderer) << path;
    }
    auto* spot = Resources::Load<GameObject>("Enemies/BossSpot");
    ASSERT_NE(spot, nullptr);
    EXPECT_TRUE(spot->GetComponent<EnemyAttackSpot>()->hitPoint);
    // The listener must be stored in the prefab itself, since nothing in this test adds one.
    EXPECT_EQ(spot->GetComponent<ControllerEnemy>()->monsterDie.listenerCount(), 1) << "its death stops the firing";
    EXPECT_NE(Resources::Load<GameObject>("Enemies/Beast")->GetComponent<EnemySleep>(), nullptr);
    EXPECT_NE(Resources::Load<GameObject>("Effects/LaserBoss")->GetComponent<LaserBoss>(), nullptr);
    EXPECT_NE(Resources::Load<GameObject>("Effects/Rocket")->GetComponent<RocketShootEnemy>(), nullptr);
    auto* ball = Resources::Load<GameObject>("Effects/FireBall");
    EXPECT_TRUE(ball->CompareTag("FireBall"));
    EXPECT_NE(ball->GetComponent<BallRolling>(), nullptr);
    auto* bot = Resources::Load<GameObject>("Bots/AIBot");
    EXPECT_NE(bot->GetComponent<AIBot>(), nullptr);
    // Automatic crossing must stay off in the prefab, so that the agent does not traverse links by
    // itself.
    EXPECT_FALSE(bot->GetComponent<NavMeshAgent>()->autoTraverseOffMeshLink());
    EXPECT_TRUE(bot->GetComponent<ControllerBot>()->parentSkin);
    // Skins are found by number, BotSkin0 to BotSkin4, so the names must stay consecutive.
    for (int i = 0; i < 5; ++i) {
        auto* skin = Resources::Load<GameObject>("Bots/Skins/BotSkin" + std::to_string(i));
        ASSERT_NE(skin, nullptr) << i;
        ASSERT_NE(skin->GetComponent<SkinBaseBot>(), nullptr) << i;
        EXPECT_TRUE(skin->GetComponent<SkinBaseBot>()->AnimatorBot) << i;
    }
}

TEST_F(EnemyContentTest, TheLoadingPoolsHoldEveryTagTheEnemiesAndBotsUse) {
    auto* go = Resources::Load<GameObject>("Loading/PoolManager");
    ASSERT_NE(go, nullptr);
    // Reads the list as stored in the prefab; no pool is created, so this covers the setup and not
    // the handing out.
    const auto& pools = go->GetComponent<PoolManager>()->pools;
    for (const char* tag : {"AIBot", "FireBall", "LaserBoss", "Rocket", "SmokeBot", "SmokeRocket", "ExplosionLaser"}) {
        auto it = std::find_if(pools.begin(), pools.end(), [&](const Pool& p) { return p.tag == tag; });
        // Stops the test when a tag is absent, because the next line dereferences the iterator.
        ASSERT_NE(it, pools.end()) << tag;
        EXPECT_TRUE(it->prefab) << tag;
    }
}

}  // namespace
}  // namespace vorn
