/*
 * Checks a TNT charge that the player carries to a pile of rocks and the blast that clears the
 * pile. Touching the TNT makes the player a carrier, and touching the pile uses the charge up and
 * lights the fuse. From then on the pile runs by itself: fuse, blast with its effect, and removal.
 * The rocks are kinematic until the blast, so their isKinematic flag tells whether it has
 * happened. BlastDirection is tested apart with fixed numbers.
 */
#include "game/level/ItemRock.h"

#include "engine/physics/Rigidbody.h"
#include "game/level/ItemTNT.h"
#include "game/level/LevelFixture.h"

namespace vorn {
namespace {

class TntTest : public test::LevelTest {
protected:
    TntTest() {
        player = MakePlayer();
        GameObject* tntGo = Node("TNT", Vector3(0, 0, 3));
        tntGo->AddComponent<MeshFilter>()->primitive = PrimitiveType::Cylinder;
        tntGo->AddComponent<MeshRenderer>();
        tnt = tntGo->AddComponent<ItemTNT>();
        GameObject* pile = Node("Pile", Vector3(0, 0, 10));
        rock = pile->AddComponent<ItemRock>();
        for (int i = 0; i < 3; ++i) {
            GameObject* r = Node("Rock", Vector3(i - 1.0f, 0.5f, 0), pile->transform());
            r->AddComponent<SphereCollider>();
            auto* body = r->AddComponent<Rigidbody>();
            body->SetIsKinematic(true);
            rock->listRock.emplace_back(body);
        }
        rock->listRock.emplace_back(nullptr);  // skipped by the blast
        rock->TNTExplosion = Node("Charge", Vector3::zero, pile->transform());
        rock->TNTExplosion->SetActive(false);
        rock->TNTPick = Node("Hint", Vector3::zero, pile->transform());
        rock->vfxExplosion = Node("Blast", Vector3::zero, pile->transform());
        rock->vfxExplosion->SetActive(false);
        rock->spriteSuggest = Node("Suggest", Vector3::zero, pile->transform());
        Frames(1);
    }
    // Asks the player rather than the TNT, so it also shows when the pile has used up the charge.
    bool Carrying() const { return LevelSeams::IsCanUsedTNT(PlayerManager::GetPlayer<ControllerPlayer>()); }
    MovementPlayer* player = nullptr;
    ItemTNT* tnt = nullptr;
    ItemRock* rock = nullptr;
};

TEST_F(TntTest, ThePileWithoutAChargeIgnoresThePlayer) {
    rock->Interact();
    // Longer than the 5 s fuse, so a fuse lit by mistake would have burnt down.
    Seconds(6);
    EXPECT_FALSE(rock->TNTExplosion->activeSelf());
    EXPECT_TRUE(rock->listRock[0]->isKinematic());
}

// Fuse 5 s, blast effect 2 s, rocks and pile gone 5 s after the blast.
TEST_F(TntTest, TheFuseTheBlastAndTheRocksGone) {
    tnt->Interact();
    EXPECT_TRUE(Carrying());
    // Only the mesh is checked as hidden; the charge can come back after the carrier's death.
    EXPECT_FALSE(tnt->meshRenTNT->enabled());
    rock->Interact();
    EXPECT_FALSE(Carrying());
    EXPECT_TRUE(rock->TNTExplosion->activeSelf());
    EXPECT_FALSE(rock->spriteSuggest->activeSelf());
    EXPECT_FALSE(rock->TNTPick->activeSelf());
    // The steps add up to checks at 4.9 and 5.1 s around the blast, 6.9 and 7.1 s around the end
    // of the effect, and 9.8 and 10 s around the removal.
    Seconds(4.9);
    EXPECT_TRUE(rock->TNTExplosion->activeSelf());
    EXPECT_TRUE(rock->listRock[0]->isKinematic());
    Seconds(0.2);
    EXPECT_FALSE(rock->TNTExplosion->activeSelf());
    EXPECT_TRUE(rock->vfxExplosion->activeSelf());
    // Stops at 3 because the fourth entry of the list is null.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rock->listRock[i]->isKinematic());
    Seconds(1.8);
    EXPECT_TRUE(rock->vfxExplosion->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(rock->vfxExplosion->activeSelf());
    Seconds(2.7);
    EXPECT_TRUE(rock->gameObject()->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(rock->gameObject()->activeSelf());
    EXPECT_FALSE(rock->listRock[0]->gameObject()->activeSelf());
}

// A first number above 0.5 throws to the right, otherwise to the left; the other two scale forward
// and up, and the sum is brought to length 1. For 0.9, 0.3, 0.2 the sum is (1, 0.2, 0.3) with
// length about 1.063, giving roughly (0.94, 0.19, 0.28).
TEST_F(TntTest, TheBlastThrowsOutwardsForwardAndUp) {
    const struct {
        float s, f, u;
        Vector3 expected;
    } cases[] = {{0.9f, 0.3f, 0.2f, Vector3(1, 0.2f, 0.3f)},
                 {0.2f, 1.0f, 0.6f, Vector3(-1, 0.6f, 1.0f)},
                 {0.5f, 0.3f, 0.6f, Vector3(-1, 0.6f, 0.3f)}};  // 0.5 is not above 0.5
    for (const auto& c : cases) {
        const Vector3 d = ItemRock::BlastDirection(Vector3::right, Vector3::forward, Vector3::up, c.s, c.f, c.u);
        const Vector3 e = c.expected / c.expected.magnitude();
        EXPECT_NEAR(Vector3::Distance(d, e), 0, 1e-5f) << c.s << " " << c.f << " " << c.u;
    }
    // Axes of zero length leave nothing to normalise; the result must be zero and not a division
    // by zero.
    EXPECT_EQ(ItemRock::BlastDirection(Vector3::zero, Vector3::zero, Vector3::zero, 1, 1, 1), Vector3::zero);
}

TEST_F(TntTest, TheChargeIsTakenOnceAndComesBackAfterTheCarriersDeath) {
    tnt->Interact();
    tnt->Interact();  // already carrying: nothing
    EXPECT_FALSE(tnt->meshRenTNT->enabled());
    player->Die(false);
    Frames(2);
    EXPECT_TRUE(tnt->meshRenTNT->enabled());
}

TEST_F(TntTest, SetConFollowsTheGivenParent) {
    GameObject* hand = Node("Hand", Vector3(4, 2, 0));
    tnt->gameObject()->AddComponent<ParentConstraint>();
    // The constraint is added after the ItemTNT component, so the test sets the field by hand
    // before calling SetCon.
    tnt->parentConstraint = tnt->GetComponent<ParentConstraint>();
    tnt->parentConstrain = hand->transform();
    tnt->SetCon();
    // One source, the hand, and the constraint switched on: both are needed for the charge to
    // follow it.
    ASSERT_EQ(tnt->parentConstraint->sourceCount(), 1);
    EXPECT_EQ(tnt->parentConstraint->GetSource(0).sourceTransform.get(), hand->transform());
    EXPECT_TRUE(tnt->parentConstraint->constraintActive());
}

}  // namespace
}  // namespace vorn
