/*
 * Tests a query that tells whether a wanted collider lies within a distance of a point, measured
 * to the collider's surface and not its centre. The wanted ones are picked by tag or by a layer
 * mask. A test makes one ColliderReach and keeps asking it while boxes move, switch off, appear or
 * go, because an answer must match the world at the time of the call and not at the time the
 * object was made.
 */
#include "game/player/ColliderReach.h"

#include "engine/physics/Physics.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class ColliderReachTest : public test::EngineTest {
protected:
    // A unit box at `x` on the ground line: its near face is at x - 0.5.
    GameObject* Box(const char* name, float x, const char* tag = "Untagged", int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        go->SetLayer(layer);
        go->transform()->SetPosition(Vector3(x, 0, 0));
        go->AddComponent<BoxCollider>();
        return go;
    }
};

struct ReachCase {
    float distance;
    bool within;
};
class ColliderReachDistanceTest : public ColliderReachTest, public ::testing::WithParamInterface<ReachCase> {};

// Only the tagged box counts; its near face is 4.5 m away (the answer allows 5 cm of slack).
TEST_P(ColliderReachDistanceTest, OnlyTheWantedCollidersCountAndOnlyWithinTheDistance) {
    // The untagged box has its near face at 0.5 m, inside every distance tried. If it counted, the
    // 2 m and 4.4 m cases would come out true.
    Box("Near", 1);
    Box("Item", 5, "Items");
    Frames(1);
    ColliderReach items = ColliderReach::Tagged("Items");
    EXPECT_EQ(items.AnyWithin(Vector3::zero, GetParam().distance), GetParam().within);
}

// 4.4 m falls 0.1 m short of the face, more than the slack, so it must be false; 4.5 m just
// reaches it.
INSTANTIATE_TEST_SUITE_P(Distances, ColliderReachDistanceTest,
                         ::testing::Values(ReachCase{2, false}, ReachCase{4.4f, false}, ReachCase{4.5f, true},
                                           ReachCase{10, true}));

TEST_F(ColliderReachTest, ItFollowsActivationNewCollidersAndDestruction) {
    GameObject* item = Box("Item", 3, "Items");
    Frames(1);
    // Made once and used to the end of the test, so each later answer shows that it kept up with
    // the change.
    ColliderReach items = ColliderReach::Tagged("Items");
    ASSERT_TRUE(items.AnyWithin(Vector3::zero, 3));
    item->SetActive(false);
    // No frame runs between the switch and the query, so the change must count at once.
    EXPECT_FALSE(items.AnyWithin(Vector3::zero, 3));
    item->SetActive(true);
    EXPECT_TRUE(items.AnyWithin(Vector3::zero, 3));
    // A collider added later, on an object tagged before it.
    GameObject* late = GameObject::Create("Late");
    late->SetTag("Items");
    late->transform()->SetPosition(Vector3(-1, 0, 0));
    late->AddComponent<SphereCollider>();
    Frames(1);
    // Item's near face is at 2.5 m, so only Late can answer within 1 m.
    EXPECT_TRUE(items.AnyWithin(Vector3::zero, 1));
    Object::Destroy(late);
    // Destruction is given a frame before the query; Item must still be found afterwards.
    Frames(1);
    EXPECT_FALSE(items.AnyWithin(Vector3::zero, 1));
    EXPECT_TRUE(items.AnyWithin(Vector3::zero, 3));
}

TEST_F(ColliderReachTest, ByLayerItSeesTheLayersOfItsMaskOnly) {
    Box("Ladder", 2, "Untagged", 9);
    Box("Wall", 1, "Untagged", 8);
    Frames(1);
    // Bit 9 selects the ladder, whose near face is at 1.5 m. The wall on layer 8 is nearer, at 0.5
    // m, so a true answer at 1 m would mean the mask was ignored.
    ColliderReach ladders = ColliderReach::OnLayers(1 << 9);
    EXPECT_FALSE(ladders.AnyWithin(Vector3::zero, 1));
    EXPECT_TRUE(ladders.AnyWithin(Vector3::zero, 1.5f));
    EXPECT_EQ(ladders.colliders().size(), 1u);
    // An empty mask means no layer at all, not every layer.
    ColliderReach none = ColliderReach::OnLayers(0);
    EXPECT_FALSE(none.AnyWithin(Vector3::zero, 100));
}

// Between two queries the wanted box changes in one way; the second query must see it.
struct ChangeCase {
    const char* what;
    // A plain function pointer, so the cases can use only lambdas without captures. Each gets both
    // objects and changes one.
    void (*change)(GameObject* box, GameObject* parent);
    bool within;  // within 1 m of the origin afterwards
};
class ColliderReachChangeTest : public ColliderReachTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ColliderReachChangeTest, ASecondQuerySeesTheBoxAsItIsNow) {
    GameObject* parent = GameObject::Create("Rig");
    GameObject* item = Box("Item", 3, "Items");
    item->transform()->SetParent(parent->transform());
    Frames(1);
    ColliderReach items = ColliderReach::Tagged("Items");
    ASSERT_FALSE(items.AnyWithin(Vector3::zero, 1));  // near face at 2.5 m
    // The query follows with no frame between, so the change must be noticed by the query itself.
    GetParam().change(item, parent);
    EXPECT_EQ(items.AnyWithin(Vector3::zero, 1), GetParam().within);
    // Asked again with nothing changed, the same answer.
    EXPECT_EQ(items.AnyWithin(Vector3::zero, 1), GetParam().within);
}

// Near faces afterwards: moved itself 1.2 - 0.5 = 0.7 m; parent moved 3 - 1.8 - 0.5 = 0.7 m;
// parent scaled 0.9 - 0.15 = 0.75 m; resized 3 - 2 = 1 m, right on the limit; centre shifted 3 - 2
// - 0.5 = 0.5 m; moved further away 7.5 m.
INSTANTIATE_TEST_SUITE_P(
    Changes, ColliderReachChangeTest,
    ::testing::Values(
        ChangeCase{"moved itself", [](GameObject* b, GameObject*) { b->transform()->SetPosition(Vector3(1.2f, 0, 0)); },
                   true},
        ChangeCase{"parent moved", [](GameObject*, GameObject* p) { p->transform()->SetPosition(Vector3(-1.8f, 0, 0)); },
                   true},
        ChangeCase{"parent scaled", [](GameObject*, GameObject* p) { p->transform()->SetLocalScale(Vector3(0.3f, 1, 1)); },
                   true},
        ChangeCase{"resized in place", [](GameObject* b, GameObject*) { b->GetComponent<BoxCollider>()->SetSize(Vector3(4, 1, 1)); },
                   true},
        ChangeCase{"centre shifted", [](GameObject* b, GameObject*) { b->GetComponent<BoxCollider>()->SetCenter(Vector3(-2, 0, 0)); },
                   true},
        ChangeCase{"moved further away", [](GameObject* b, GameObject*) { b->transform()->SetPosition(Vector3(8, 0, 0)); },
                   false},
        ChangeCase{"turned off", [](GameObject* b, GameObject*) { b->GetComponent<BoxCollider>()->SetEnabled(false); }, false}));

TEST_F(ColliderReachTest, ABoxMovedWhileOffIsSeenWhereItIsWhenBackOn) {
    GameObject* item = Box("Item", 1.2f, "Items");
    Frames(1);
    ColliderReach items = ColliderReach::Tagged("Items");
    ASSERT_TRUE(items.AnyWithin(Vector3::zero, 1));
    item->SetActive(false);
    EXPECT_FALSE(items.AnyWithin(Vector3::zero, 1));
    // The move happens while the box is inactive. Once it is back on, its old place at 0.7 m must
    // not answer, since the face is now at 5.5 m.
    item->transform()->SetPosition(Vector3(6, 0, 0));
    item->SetActive(true);
    EXPECT_FALSE(items.AnyWithin(Vector3::zero, 1));
    item->transform()->SetPosition(Vector3(1.2f, 0, 0));
    EXPECT_TRUE(items.AnyWithin(Vector3::zero, 1));
}

}  // namespace
}  // namespace vorn
