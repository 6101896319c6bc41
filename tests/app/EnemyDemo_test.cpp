// The enemy demo course headless: the monster patrols, sees the walking player, chases and
// kills; runners jump the gap on their arc and climb the ladder; a fire ball rolls down the
// chute and is caught; the spot boss fires its lasers.
#include <gtest/gtest.h>

#include "app/sandbox/EnemyDemo.h"
#include "framework/core/PoolManager.h"
#include "game/bots/AIBot.h"
#include "game/enemies/AIEnemy.h"
#include "game/enemies/EnemyAttackSpot.h"
#include "game/enemies/FireBallControl.h"
#include "game/player/MovementPlayer.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Runs the scene frame by frame and latches each event into a flag, because a state such as a
// chase or a jump may be over by the time the expectations are checked.
TEST(EnemyDemoTest, TheCourseTellsItsStory) {
    test::TempDir data;
    const std::string previous = Application::persistentDataPath();
    Application::SetPersistentDataPath(data.path());
    {
        // The inner scope destroys the Runtime before the previous data path is restored, so its
        // whole life is spent on the temporary directory.
        Runtime rt;
        ASSERT_TRUE(rt.Boot("EnemyDemo"));
        auto* monster = GameObject::Find("West/Monster")->GetComponent<AIEnemy>();
        auto* spot = GameObject::Find("West/BossSpot")->GetComponent<EnemyAttackSpot>();
        auto* walker = GameObject::Find("West/Demo")->GetComponent<EnemyDemoWalker>();
        bool patrolled = false, chased = false, killed = false, jumped = false, climbed = false, caught = false;
        float arcTop = 0;
        // Allows at most 2400 frames, which is 40 s at 60 frames per second, and stops early once
        // four events have been seen. chased needs no place in the condition because killed
        // already requires it; patrolled is left to the expectations.
        for (int frame = 0; frame < 60 * 40 && !(killed && jumped && climbed && caught); ++frame) {
            rt.RunFrames(1, 1.0 / 60);
            patrolled |= monster->EnemyAIState == EnemyAIState::MoveToTarget && monster->enemyAgent->hasPath();
            chased |= monster->EnemyAIState == EnemyAIState::Chase;
            // The player is looked up again each frame and may be absent. Its death counts only
            // after a chase has been seen, so an earlier death for another reason does not pass as
            // a kill.
            if (walker->player)
                if (auto* mp = walker->player->GetComponent<MovementPlayer>(); mp && mp->IsPlayerDie() && chased) killed = true;
            for (AIBot* bot : FindObjectsOfType<AIBot>()) {
                // Only bots crossing a link matter here; isOnLadder then separates a climb from a
                // jump.
                if (!bot->onNavMeshLink) continue;
                if (bot->isOnLadder) climbed = true;
                else {
                    jumped = true;
                    // Keeps the greatest height over all jumping bots and frames, so a single high
                    // point is enough for the 2.6 check below.
                    arcTop = std::max(arcTop, bot->transform()->position().y);
                }
            }
            // Optional trace: with the environment variable set, ball positions are printed on
            // every 60th frame, once per simulated second.
            if (frame % 60 == 0 && getenv("VORN_DEMO_DEBUG"))
                for (const auto& b : PoolManager::Instance()->activeObjects["FireBall"])
                    if (b) { const Vector3 p = b->transform()->position(); printf("t=%d ball %.2f %.2f %.2f\n", frame / 60, p.x, p.y, p.z); }
            // Searches the pooled balls rather than the active ones. The count must be above zero,
            // so a ball merely lying in the pool is not taken for a caught one.
            for (const auto& b : PoolManager::Instance()->poolDictionary["FireBall"])
                if (b && b->GetComponent<BallRolling>()->requestCount > 0) caught = true;  // back in the pool
        }
        EXPECT_TRUE(patrolled);
        EXPECT_TRUE(chased);
        EXPECT_TRUE(killed);
        EXPECT_TRUE(jumped);
        EXPECT_GT(arcTop, 2.6f) << "the jump follows its arc above the deck";
        EXPECT_TRUE(climbed);
        EXPECT_TRUE(caught);
        // Unlike the latched flags, this is read once, so it must hold on whichever frame the loop
        // ended.
        EXPECT_TRUE(spot->laser) << "the spot boss fired";
        rt.Shutdown();
    }
    Application::SetPersistentDataPath(previous);
}

}  // namespace
}  // namespace vorn
