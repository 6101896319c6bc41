/*
 * Checks that local and world placement agree through a chain of parents, and that code which
 * caches a placement can tell when it is out of date. The first tests set one side and read the
 * other, with values that can be worked out by hand, and then cover sibling order, lookup by path
 * and the refusal of cycles. The last two deal with change tracking: a version number to compare,
 * and watches that are put in a queue when their transform or a parent of it is written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

class TransformTest : public test::EngineTest {};

// World values pass through rotations and scales in float, so they are compared with a small
// tolerance instead of exactly.
void ExpectPlacedNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, ChildWorldPlacementFollowsParent) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* c = GameObject::Create("C", p)->transform();
    p->SetPosition({1, 0, 0});
    p->SetRotation(Quaternion::Euler(0, 90, 0));
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    ExpectPlacedNear(c->position(), {3, 0, 0});  // forward of the parent is +x, scaled by 2
    ExpectPlacedNear(c->forward(), {1, 0, 0});
    ExpectPlacedNear(p->InverseTransformPoint(c->position()), {0, 0, 1});
    // The way back: relative to the parent this is (0, 0, 4). The parent's right axis points to -z
    // after the turn, so that is -4 along local x, and the scale of 2 makes it -2.
    c->SetPosition({1, 0, 4});
    ExpectPlacedNear(c->localPosition(), {-2, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    Transform* p = GameObject::Create("P")->transform();
    p->SetPosition({0, 5, 0});
    Transform* a = GameObject::Create("A")->transform();
    a->SetPosition({1, 1, 1});
    // By default the world position is kept and the local one worked out anew: y is 1 - 5 = -4.
    a->SetParent(p);
    ExpectPlacedNear(a->position(), {1, 1, 1});
    ExpectPlacedNear(a->localPosition(), {1, -4, 1});
    Transform* b = GameObject::Create("B")->transform();
    b->SetPosition({1, 1, 1});
    // With false the local values stay and the world position changes: y becomes 5 + 1 = 6.
    b->SetParent(p, false);
    ExpectPlacedNear(b->position(), {1, 6, 1});
}

TEST_F(TransformTest, EulerAnglesAreInZeroTo360) {
    Transform* t = GameObject::Create("T")->transform();
    // -30 reads back as 330 and 370 as 10: the same rotation, with each angle brought into the
    // range.
    t->SetEulerAngles({-30, 370, 0});
    ExpectPlacedNear(t->eulerAngles(), {330, 10, 0});
}

// A written rotation is kept exactly as Quaternion::Normalize gives it, degenerate ones included.
TEST_F(TransformTest, LocalRotationIsStoredNormalizedBitForBit) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Besides ordinary rotations: one so small that its square vanishes in float, all zeros,
    // infinity, NaN, one whose squares overflow, and a negative zero whose sign has to survive.
    const Quaternion cases[] = {Quaternion::Euler({0, 37, 0}),   Quaternion::Euler({12.5f, 200, -33}),
                                {0.1f, 0.2f, 0.3f, 0.4f},         {3, -4, 12, 0.5f},
                                {1e-30f, 0, 0, 0},                {0, 0, 0, 0},
                                {inf, 0, 0, 1},                   {nan, 0, 0, 1},
                                {1e20f, 1e20f, 1e20f, 1e20f},      {-0.0f, 0.7071068f, 0, 0.7071068f}};
    Transform* t = GameObject::Create("T")->transform();
    for (const Quaternion& q : cases) {
        t->SetLocalRotation(q);
        const Quaternion got = t->localRotation(), want = Quaternion::Normalize(q);
        // Compares bytes, because == would call NaN different from itself and would not tell -0
        // from 0.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST_F(TransformTest, SiblingOrderAndFind) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* a = GameObject::Create("A", p)->transform();
    Transform* b = GameObject::Create("B", p)->transform();
    Transform* c = GameObject::Create("C", b)->transform();
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    a->SetAsLastSibling();
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(p->GetChild(1), a);
    // The order was B, A; taking B out and putting it at index 1 gives A, B. The index is the
    // place B has afterwards.
    b->SetSiblingIndex(1);
    EXPECT_EQ(p->GetChild(1), b);
    // Each part of the path names a direct child, so C is found only by way of B.
    EXPECT_EQ(p->Find("B/C"), c);
    EXPECT_EQ(p->Find("C"), nullptr);  // direct children only
    EXPECT_EQ(GameObject::Find("P/B/C"), c->gameObject());
}

TEST_F(TransformTest, CannotParentToOwnDescendant) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* c = GameObject::Create("C", p)->transform();
    LogCapture cap;
    // Would close a loop in which each is the parent of the other. The call is refused with an
    // error and the parent stays as it was.
    p->SetParent(c);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "descendant"));
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
    Transform* p = GameObject::Create("P")->transform();
    p->SetRotation(Quaternion::Euler(0, 0, 90));
    Transform* t = GameObject::Create("T")->transform();
    t->SetRotation(Quaternion::Euler(0, 0, 90));
    t->Rotate({0, 90, 0}, Space::Self);  // about its own up, which points to -x
    // A turn in own space is multiplied on the right, so it is applied before the rotation already
    // there. Forward first goes to +x, and the roll of 90 degrees then carries it to +y.
    ExpectPlacedNear(t->forward(), Quaternion::Euler(0, 0, 90) * Quaternion::Euler(0, 90, 0) * Vector3::forward);
    // In world space the turn is about the world's up. The roll leaves forward at +z, so it comes
    // to +x: the same angles as above, with a different result.
    p->Rotate({0, 90, 0}, Space::World);
    ExpectPlacedNear(p->forward(), {1, 0, 0});
}

TEST_F(TransformTest, VersionChangesWhenAParentMoves) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* c = GameObject::Create("C", p)->transform();
    (void)c->position();
    uint32_t v = c->version();
    p->SetPosition({0, 1, 0});
    // The child was not written itself; the move of its parent alone must change the number.
    EXPECT_NE(c->version(), v);
    // Also while the child has not recomputed its placement since the last move.
    v = c->version();
    // The position is not read between the two moves. A version that changed only on the first
    // write after a read would miss this one.
    p->SetPosition({0, 2, 0});
    EXPECT_NE(c->version(), v);
    // Moving under another parent never comes back to a number seen before.
    Transform* q = GameObject::Create("Q")->transform();
    v = c->version();
    c->SetParent(q);
    // Greater, not just different: if the number were made from those of the parents, a new parent
    // with fewer moves could bring back an old value and a cache would take it for current.
    EXPECT_GT(c->version(), v);
}

// A watch fires once per catch-up for writes to its transform or any parent, wherever the
// transform has been moved to, and never for writes elsewhere.
TEST_F(TransformTest, WatchesHearOfTheirSubtreeOnly) {
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B")->transform();
    Transform* mid = GameObject::Create("Mid", a)->transform();
    Transform* leaf = GameObject::Create("Leaf", mid)->transform();
    std::vector<TransformWatch*> queue;
    TransformWatch w;
    // Set before the watch is added; this is the list the watch is put in when a write reaches it.
    w.queue = &queue;
    leaf->AddWatch(&w);
    // Plays the part of the catch-up: reads whether the watch is pending, checks that the queue
    // holds it exactly once if so, and then clears both. If pending stayed set, the next step
    // would look as if it had fired.
    auto fired = [&] {
        const bool f = w.pending;
        EXPECT_EQ(queue.size(), f ? 1u : 0u);
        queue.clear();
        w.pending = false;
        return f;
    };
    struct Step {
        const char* what;
        std::function<void()> write;
        bool fires;
    };
    // The steps build on each other and must keep their order: after "reparented under B", writes
    // to A must no longer reach the leaf and writes to B must. The second step writes twice and
    // may still queue the watch only once.
    const Step steps[] = {
        {"grandparent moved", [&] { a->SetPosition({1, 0, 0}); }, true},
        {"twice before the catch-up",
         [&] {
             mid->SetLocalPosition({0, 1, 0});
             a->SetLocalScale({2, 2, 2});
         },
         true},
        {"an unrelated root", [&] { b->SetPosition({0, 0, 3}); }, false},
        {"a sibling subtree", [&] { GameObject::Create("Other", a)->transform()->SetPosition({5, 0, 0}); }, false},
        {"reparented under B", [&] { mid->SetParent(b); }, true},
        {"the old parent", [&] { a->SetPosition({9, 9, 9}); }, false},
        {"the new parent", [&] { b->SetRotation(Quaternion::Euler(0, 90, 0)); }, true},
        {"itself", [&] { leaf->SetLocalPosition({0, 0, 1}); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.write();
        EXPECT_EQ(fired(), s.fires);
    }
    leaf->RemoveWatch(&w);
    // Removing clears the link on the watch as well, so its owner can see that it is no longer
    // attached.
    EXPECT_EQ(w.watched, nullptr);
    b->SetPosition({0, 0, 0});
    EXPECT_FALSE(fired());
    // A transform that goes first leaves its watch pointing nowhere.
    TransformWatch w2;
    w2.queue = &queue;
    mid->AddWatch(&w2);
    // The watch outlives the transform here, so destruction has to clear the pointer; otherwise it
    // would be left pointing to freed memory.
    Object::DestroyImmediate(mid->gameObject());
    EXPECT_EQ(w2.watched, nullptr);
}

}  // namespace
}  // namespace vorn
