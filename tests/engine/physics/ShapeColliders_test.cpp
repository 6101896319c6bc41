// Convex and stairs colliders: resting contacts of dynamic hulls, slopes, kinematic moving
// parts, queries, walking up stairs, navigation geometry and content.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/render/Renderer.h"

namespace vorn {
namespace {

// Keeps the last collision it was told about.
class ContactProbe : public Script {
public:
    // Counts enter events only, so a body that leaves the floor and lands again raises it to 2.
    int enters = 0;
    // Replaced by both enter and stay events, so after a run of steps it holds the latest reported
    // contacts, not those of the first impact.
    std::vector<ContactPoint> contacts;
    void OnCollisionEnter(const Collision& c) override {
        ++enters;
        contacts = c.contacts;
    }
    void OnCollisionStay(const Collision& c) override { contacts = c.contacts; }
};

// Adds a way to build primitives by shape. Colliders are left to each test, because the tests
// differ in which one they attach and in whether a body goes with it.
class ShapeColliderTest : public test::PhysicsTest {
protected:
    // Makes an object that has a MeshFilter but no collider. The filter gets its primitive and
    // shape here, before the caller adds a ConvexCollider or StairsCollider that takes its
    // geometry from it. The position is the centre of the primitive, so one of height 2 stands on
    // y = 0 when placed at y = 1.
    GameObject* Shape(const std::string& name, PrimitiveType type, const Vector3& pos,
                      const ShapeParams& p = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* f = go->AddComponent<MeshFilter>();
        f->primitive = type;
        f->shape = p;
        return go;
    }
};

TEST_F(ShapeColliderTest, DynamicHullsRestOnTheFloorWithUpwardContacts) {
    struct Case {
        PrimitiveType type;
        float halfHeight;
    };
    // A body resting on its base has its origin half its height above the floor: the cylinder is 2
    // tall, the cone and wedge 1.
    for (const Case& c : {Case{PrimitiveType::Cylinder, 1.0f}, Case{PrimitiveType::Cone, 0.5f},
                          Case{PrimitiveType::Wedge, 0.5f}}) {
        // Declared before the runtime that is given its path, so it is destroyed after it.
        test::TempDir unused;
        Runtime local(RuntimeOptions{unused.path(), {}});
        Time::SetFixedDeltaTime(kStep);
        Floor();
        GameObject* go = Shape("Part", c.type, {0, 3, 0});
        go->AddComponent<ConvexCollider>();
        auto* probe = go->AddComponent<ContactProbe>();
        Body(go, false, 2);
        Steps(200);  // 3 s: fallen and settled
        const float y = go->transform()->position().y;
        EXPECT_NEAR(y, c.halfHeight, 0.02f) << EnumNames<PrimitiveType>::List()[(int)c.type].first;
        // Exactly one enter means the hull kept touching after it landed; a bounce clear of the
        // floor would add another.
        EXPECT_EQ(probe->enters, 1);
        ASSERT_FALSE(probe->contacts.empty());
        for (const ContactPoint& cp : probe->contacts) {
            EXPECT_GT(cp.normal.y, 0.99f);  // towards the receiver, up from the floor
            EXPECT_NEAR(cp.point.y, 0, 0.03f);
        }
        // Standing on its flat base (it may have turned about the vertical).
        EXPECT_LT(Vector3::Angle(go->transform()->up(), Vector3::up), 1.5f);
        EXPECT_LT(go->GetComponent<Rigidbody>()->angularVelocity().magnitude(), 0.01f);
    }
}

TEST_F(ShapeColliderTest, ATiltedBodyTipsOntoItsSide) {
    // A lone collider at the body's origin has the inertia of its shape: it turns and falls over.
    Floor();
    // Tilted by 35 degrees, the lowest rim point is cos 35 + 0.5 * sin 35 = 1.11 below the centre,
    // so a height of 1.15 starts it just clear of the floor.
    GameObject* go = Shape("Post", PrimitiveType::Cylinder, {0, 1.15f, 0});
    go->transform()->SetRotation(Quaternion::Euler(0, 0, 35));  // past its base edge (atan 0.5 = 27 degrees)
    go->AddComponent<ConvexCollider>();
    Body(go, false);
    Steps(200);
    EXPECT_NEAR(Vector3::Angle(go->transform()->up(), Vector3::up), 90, 2);
    // Lying on its side, the centre is one radius above the floor.
    EXPECT_NEAR(go->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(ShapeColliderTest, ARampPushesAlongItsSlope) {
    // A 4 m long, 2 m high ramp rising towards +z; a ball dropped on it is pushed back down (-z).
    GameObject* ramp = Shape("Ramp", PrimitiveType::Wedge, {0, 1, 0}, [] {
        ShapeParams p;
        p.width = 4;
        p.height = 2;
        p.depth = 4;
        return p;
    }());
    ramp->AddComponent<ConvexCollider>();
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    ball->transform()->SetPosition({0, 2.5f, 0.5f});
    auto* probe = ball->AddComponent<ContactProbe>();
    Body(ball, false);
    // 0.9 s is long enough to fall about a metre and start down the slope, yet short enough that
    // the ball is still on the ramp for the distance check below.
    Steps(60);
    ASSERT_GE(probe->enters, 1);
    ASSERT_FALSE(probe->contacts.empty());
    // The surface climbs 2 over a run of 4, along (0, 2, 4). This vector is perpendicular to that:
    // 4 * 2 - 2 * 4 = 0.
    const Vector3 slope = Vector3(0, 4, -2).normalized();
    EXPECT_GT(Vector3::Dot(probe->contacts[0].normal, slope), 0.99f);
    EXPECT_LT(ball->transform()->position().z, 0.3f);
    // Resting on the slope's surface, not sunk into it or floating above it.
    const Vector3 p = ball->transform()->position();
    // (0, 0, -2) lies on the ramp's lower edge, so projecting onto the unit normal gives the
    // distance of the ball's centre from the slope plane, which should equal its radius.
    const float above = Vector3::Dot(p - Vector3(0, 0, -2), slope);
    EXPECT_NEAR(above, 0.25f, 0.02f);
}

TEST_F(ShapeColliderTest, KinematicHullCarriesItsQueriesAndPushesBodies) {
    GameObject* door = Shape("Door", PrimitiveType::Cylinder, {0, 1, 0});
    door->AddComponent<ConvexCollider>();
    Body(door, true);
    EXPECT_TRUE(Physics::Raycast({-5, 1, 0}, Vector3::right, 10));
    // No step runs between this move and the next two queries, so they must pick up the new
    // transform by themselves.
    door->transform()->SetPosition({0, 1, 10});
    EXPECT_FALSE(Physics::Raycast({-5, 1, 0}, Vector3::right, 10));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 1, 10}, Vector3::right, hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f);  // the cylinder's radius is 0.5
    EXPECT_EQ(hit.collider, door->GetComponent<ConvexCollider>());
    // Sweeping through a free box shoves it.
    GameObject* crate = Box("Crate", {2, 1, 10}, {0.5f, 0.5f, 0.5f});
    Rigidbody* rb = Body(crate, false);
    // There is no floor in this test; without gravity the crate stays at the height of the door's
    // path.
    rb->SetUseGravity(false);
    // The door travels 40 * 0.05 = 2 m to x = 2, so its front ends at 2.5. A crate left at x = 2
    // would be inside it.
    for (int i = 0; i < 40; ++i) {
        door->transform()->Translate({0.05f, 0, 0}, Space::World);
        Steps(1);
    }
    EXPECT_GT(crate->transform()->position().x, 2.3f);
}

TEST_F(ShapeColliderTest, ClosestPointAndInsideFollowTheHull) {
    GameObject* cone = Shape("Cone", PrimitiveType::Cone, {0, 0.5f, 0});
    auto* c = cone->AddComponent<ConvexCollider>();
    EXPECT_TRUE(c->ContainsPoint({0, 0.3f, 0}));
    EXPECT_FALSE(c->ContainsPoint({0.45f, 0.9f, 0}));  // beside the narrow top
    const Vector3 q = c->ClosestPoint({0, -2, 0});
    EXPECT_NEAR(q.y, 0, 0.01f);
    // A point already inside the hull comes back unchanged.
    EXPECT_EQ(c->ClosestPoint({0, 0.3f, 0}), Vector3(0, 0.3f, 0));
    EXPECT_FALSE(Physics::Raycast({0, 0.3f, 0}, Vector3::right, 5));  // starts inside
}

TEST_F(ShapeColliderTest, ExplicitPointsAndAnEmptyHull) {
    GameObject* go = GameObject::Create("Tetra");
    auto* c = go->AddComponent<ConvexCollider>();
    // There is no MeshFilter here, so these points alone define the hull.
    c->SetPoints({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.3f, 5, 0.3f}, Vector3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, 1.4f, 0.02f);  // the slanted face x + y + z = 2
    // Must exist before the component is added, since the warning is logged during that call.
    LogCapture cap;
    GameObject::Create("Nothing")->AddComponent<ConvexCollider>();
    EXPECT_TRUE(cap.Contains("ConvexCollider on Nothing has no points and no mesh"));
}

// Each step rises 1.5 / 6 = 0.25 and is 3 / 6 = 0.5 deep. The ray positions and heights in the
// tests below depend on these numbers.
ShapeParams Steps6() {
    ShapeParams p;
    p.steps = 6;
    p.width = 2;
    p.height = 1.5f;
    p.depth = 3;
    return p;
}

TEST_F(ShapeColliderTest, StairsCollideAsOneBoxPerStep) {
    Floor();
    // 6 steps of 0.25 m over 3 m, bottom at y = 0, rising towards +z from z = -1.5.
    GameObject* stairs = Shape("Stairs", PrimitiveType::Stairs, {0, 0.75f, 0}, Steps6());
    stairs->AddComponent<StairsCollider>();
    // Each ray falls on the middle of a tread: step 0 spans z = -1.5 to -1, so its ray is at -1.25
    // and hits at 0.25, while step 5 is hit at z = 1.25 and y = 1.5.
    for (int i = 0; i < 6; ++i) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 5, -1.25f + 0.5f * i}, Vector3::down, hit, 10));
        EXPECT_NEAR(hit.point.y, 0.25f * (i + 1), 1e-3f) << "step " << i;
        EXPECT_GT(hit.normal.y, 0.99f);
    }
    // A character walks up them (each step is lower than its step offset of 0.35).
    CharacterController* cc = Controller({0, 0.02f, -3});
    // 85 moves of 0.05 cover 4.25 m, from z = -3 to 1.25, the middle of the top tread. Being
    // stopped by any riser would leave z short. The downward part keeps the character pressed to
    // the ground.
    for (int i = 0; i < 85; ++i) cc->Move({0, -0.05f, 0.05f});
    EXPECT_NEAR(cc->transform()->position().z, 1.25f, 0.01f);
    EXPECT_NEAR(cc->transform()->position().y, 1.5f, 0.03f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(ShapeColliderTest, StairsTakeTheirMeshSizesOrTheirOwn) {
    GameObject* drawn = Shape("Drawn", PrimitiveType::Stairs, {}, Steps6());
    // Given no shape of its own, the collider uses the 3 m depth from the MeshFilter.
    auto* a = drawn->AddComponent<StairsCollider>();
    EXPECT_NEAR(a->bounds().size().z, 3, 0.05f);
    GameObject* bare = GameObject::Create("Bare");
    bare->transform()->SetPosition({10, 0, 0});
    auto* b = bare->AddComponent<StairsCollider>();
    ShapeParams p;
    p.steps = 3;
    p.depth = 6;
    b->SetShape(p);
    // The position and shape were changed without running a step, so they are synced before the
    // collider is queried.
    Physics::SyncTransforms();
    EXPECT_NEAR(b->bounds().size().z, 6, 0.05f);
    EXPECT_TRUE(b->ContainsPoint({10, -0.4f, -2.5f}));  // first step
    EXPECT_FALSE(b->ContainsPoint({10, 0.4f, -2.5f}));  // above the first tread
    // The height is left at its default of 1, centred on the object, so the last tread (z from 1
    // to 3) is at y = 0.5.
    EXPECT_NEAR(b->ClosestPoint({10, 3, 2.5f}).y, 0.5f, 1e-4f);
}

TEST_F(ShapeColliderTest, NavigationSeesStepsAndHullsAsOutwardTriangles) {
    GameObject* stairs = Shape("Stairs", PrimitiveType::Stairs, {0, 0.75f, 0}, Steps6());
    // The "Ground" mask used below has to include this layer, otherwise nothing is collected.
    stairs->SetLayer(8);
    stairs->AddComponent<StairsCollider>();
    GameObject* post = Shape("Post", PrimitiveType::Cylinder, {5, 1, 0});
    post->SetLayer(8);
    post->AddComponent<ConvexCollider>();
    std::vector<Vector3> v;
    std::vector<int> t;
    Physics::CollectStaticGeometry(LayerMask::GetMask("Ground"), v, t);
    // Six boxes of 12 triangles make 72; anything beyond that comes from the post.
    ASSERT_GT(t.size() / 3, 6u * 12u);
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a);
        // Relies on the stairs' 6 * 36 = 216 indices coming first in the list, ahead of the
        // hull's.
        if (i < 6 * 36) continue;  // the boxes' winding is the box collider's, tested elsewhere
        // The post's centre is inside a convex hull, so an outward normal must point away from it
        // on every triangle.
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - Vector3(5, 1, 0)), 0)
            << "hull triangle " << (i - 6 * 36) / 3;
    }
    int treads = 0;
    for (size_t i = 0; i < 6 * 36; i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        if (Vector3::Cross(b - a, c - a).normalized().y > 0.99f) ++treads;
    }
    EXPECT_EQ(treads, 12);  // two triangles on top of each step
}

class ShapeColliderContentTest : public test::PhysicsTest {};

TEST_F(ShapeColliderContentTest, CollidersComeFromContent) {
    content().Write("scenes/S.json", R"({"objects": [
        {"name": "Ramp", "position": [0, 0.5, 0], "components": [
            {"type": "MeshFilter", "primitive": "Wedge"}, {"type": "ConvexCollider"}]},
        {"name": "Steps", "position": [5, 0.75, 0], "components": [
            {"type": "MeshFilter", "primitive": "Stairs", "shape": {"steps": 6, "width": 2, "height": 1.5, "depth": 3}},
            {"type": "StairsCollider"}]},
        {"name": "Hull", "position": [10, 0, 0], "components": [
            {"type": "ConvexCollider", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]}]},
        {"name": "Bare", "position": [15, 0, 0], "components": [
            {"type": "StairsCollider", "shape": {"steps": 2, "height": 4}}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("S"));
    RaycastHit hit;
    // The unit wedge has its base at y = 0 and rises with z: at z = 0.25 the surface is at 0.25 +
    // 0.5 = 0.75.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0.25f}, Vector3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, 0.75f, 0.01f);
    ASSERT_TRUE(Physics::Raycast({5, 5, 1.4f}, Vector3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, 1.5f, 0.01f);
    // On the slanted face x + y + z = 1, measured from the object's origin, y = 1 - 0.1 - 0.1 =
    // 0.8.
    ASSERT_TRUE(Physics::Raycast({10.1f, 5, 0.1f}, Vector3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, 0.8f, 0.02f);
    // Two steps over a height of 4 centred on y = 0 put the treads at 0 and 2; z = 0.25 is on the
    // upper one.
    ASSERT_TRUE(Physics::Raycast({15, 5, 0.25f}, Vector3::down, hit, 10));
    EXPECT_NEAR(hit.point.y, 2, 0.01f);
}

}  // namespace
}  // namespace vorn
