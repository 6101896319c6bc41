/*
 * Exercises a trigger box that makes a hidden monster leap to one point, wait there, move to
 * another and disappear, once only. The single case steps through that timeline from the player's
 * entry.
 */
#include "game/level/BoxJumpscare.h"

#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class JumpscareTest : public test::LevelTest {};

// With timeWaitEnd 1: 0.5 out, 1 there, 0.5 away: visible 2 s in all, and only once.
TEST_F(JumpscareTest, TheMonsterLeapsOutOnceAndIsSeenForTwoSeconds) {
    MakePlayer();
    GameObject* go = Node("Scare");
    go->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* box = go->AddComponent<BoxJumpscare>();
    box->enemyJumpscare = Node("Monster", Vector3(0, -3, 8));
    box->enemyJumpscare->SetActive(false);
    box->targetStart = Node("Front", Vector3(0, 0, 3))->transform();
    box->targetEnd = Node("Away", Vector3(6, 0, 8))->transform();
    box->timeWaitEnd = 1;
    box->OnTriggerEnter(PlayerCollider());
    EXPECT_TRUE(box->enemyJumpscare->activeSelf());
    EXPECT_FALSE(box->colliderJumpsacre->enabled());
    Seconds(0.55);
    EXPECT_EQ(box->enemyJumpscare->transform()->position(), Vector3(0, 0, 3));
    // 0.55 + 1.3 = 1.85 s, shortly before the end at 2 s; the next wait passes it at 2.05 s.
    Seconds(1.3);
    EXPECT_TRUE(box->enemyJumpscare->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(box->enemyJumpscare->activeSelf());
    // The handler is called directly, so the disabled collider cannot stop it and the box itself
    // has to refuse a second scare.
    box->OnTriggerEnter(PlayerCollider());
    EXPECT_FALSE(box->enemyJumpscare->activeSelf()) << "it frightens once";
}

}  // namespace
}  // namespace vorn
