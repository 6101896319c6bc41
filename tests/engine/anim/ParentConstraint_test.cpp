/*
 * Checks where a constrained object ends up after the engine has run frames, using an item that
 * follows a hand and, in some tests, further sources. The fixture places the hand and attaches the
 * constraint to the item. Tests then add sources and offsets, activate the constraint and call
 * Frames, since the pose is only compared after a frame has run. The last test builds the same
 * setup from scene JSON instead of calls.
 */
#include "engine/anim/ParentConstraint.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

void ExpectConstrainedNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class ParentConstraintTest : public test::EngineTest {
protected:
    void SetUp() override {
        hand = GameObject::Create("Hand")->transform();
        hand->SetPosition(Vector3(1, 2, 3));
        // The quarter turn makes the hand's local +z point along world +x, so an offset applied
        // without the source's rotation would give a different position.
        hand->SetEulerAngles(Vector3(0, 90, 0));
        item = GameObject::Create("Item")->transform();
        pc = item->gameObject()->AddComponent<ParentConstraint>();
    }
    Transform* hand = nullptr;
    Transform* item = nullptr;
    ParentConstraint* pc = nullptr;
};

TEST_F(ParentConstraintTest, FollowsItsSourceWithOffsets) {
    pc->AddSource({hand, 1});
    pc->SetTranslationOffset(0, Vector3(0, 0, 1));  // one metre ahead of the hand
    pc->SetRotationOffset(0, Vector3(0, 90, 0));
    Frames(1);
    EXPECT_EQ(item->position(), Vector3::zero) << "inactive: left alone";
    pc->SetConstraintActive(true);
    Frames(1);
    // The offset (0, 0, 1) turned by the hand's 90 degrees becomes (1, 0, 0), giving (1, 2, 3) +
    // (1, 0, 0). The two 90 degree yaws add up to 180.
    ExpectConstrainedNear(item->position(), Vector3(2, 2, 3));
    EXPECT_LT(Quaternion::Angle(item->rotation(), Quaternion::Euler(0, 180, 0)), 0.05f);
    hand->SetPosition(Vector3(5, 0, 0));
    Frames(1);
    ExpectConstrainedNear(item->position(), Vector3(6, 0, 0));
}

TEST_F(ParentConstraintTest, WeightsBlendSources) {
    Transform* other = GameObject::Create("Other")->transform();
    other->SetPosition(Vector3(5, 2, 3));
    pc->AddSource({hand, 1});
    pc->AddSource({other, 3});
    pc->SetConstraintActive(true);
    Frames(1);
    // Weights are normalised by their sum: x = (1 * 1 + 5 * 3) / 4 = 4.
    ExpectConstrainedNear(item->position(), Vector3(4, 2, 3));
    Object::Destroy(other->gameObject());
    Frames(2);
    ExpectConstrainedNear(item->position(), Vector3(1, 2, 3));  // a destroyed source drops out
}

TEST_F(ParentConstraintTest, OverallWeightBlendsWithTheRestPose) {
    pc->AddSource({hand, 1});
    pc->SetTranslationAtRest(Vector3(-1, 0, 1));
    pc->SetWeight(0.5f);
    pc->SetConstraintActive(true);
    Frames(1);
    // Halfway between the rest position (-1, 0, 1) and the hand at (1, 2, 3).
    ExpectConstrainedNear(item->position(), Vector3(0, 1, 2));
}

TEST_F(ParentConstraintTest, RepointingToANewSource) {
    pc->AddSource({hand, 1});
    pc->SetTranslationOffset(0, Vector3(0, 1, 0));
    pc->SetConstraintActive(true);
    Frames(1);
    Transform* newHand = GameObject::Create("NewHand")->transform();
    newHand->SetPosition(Vector3(0, 0, 9));
    pc->SetConstraintActive(false);
    pc->SetSources({});
    // Clearing the list makes the next source index 0 again. The old offset must go with it, or
    // the item would land at (0, 1, 9).
    EXPECT_EQ(pc->AddSource({newHand, 1}), 0);
    pc->SetConstraintActive(true);
    Frames(1);
    ExpectConstrainedNear(item->position(), Vector3(0, 0, 9));
    EXPECT_EQ(pc->sourceCount(), 1);
}

TEST_F(ParentConstraintTest, BadIndicesAreErrors) {
    LogCapture cap;
    // No source has been added, so even index 0 is out of range.
    pc->SetTranslationOffset(3, Vector3::one);
    pc->RemoveSource(0);
    EXPECT_EQ(pc->GetSource(2).sourceTransform.get(), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "out of range"));
}

TEST_F(ParentConstraintTest, DisabledConstraintDoesNothing) {
    pc->AddSource({hand, 1});
    pc->SetConstraintActive(true);
    pc->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(item->position(), Vector3::zero);
}

TEST_F(ParentConstraintTest, ContentFields) {
    content().Write("scenes/C.json", R"({"objects": [
      {"name": "Grip", "position": [0, 3, 0]},
      {"name": "Torch", "components": [{"type": "ParentConstraint", "constraintActive": true,
        "sources": [{"sourceTransform": "Grip", "weight": 1}], "translationOffsets": [[1, 0, 0]]}]}]})");
    SceneManager::LoadSceneNow("C");
    Frames(1);
    GameObject* loaded = GameObject::Find("Torch");
    ASSERT_NE(loaded, nullptr);
    // Grip is unrotated, so the offset adds directly: (0, 3, 0) + (1, 0, 0).
    ExpectConstrainedNear(loaded->transform()->position(), Vector3(1, 3, 0));
}

}  // namespace
}  // namespace vorn
