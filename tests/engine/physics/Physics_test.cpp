// Queries, rigid bodies, transform sync, simulation modes, determinism, layers and the static
// geometry handed to navigation.
#include "engine/physics/Physics.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "PhysicsFixture.h"

namespace vorn::test {
namespace {

// Tests the physics interface from the caller's side. Tests build scenes with the PhysicsTest
// helpers, change them through transforms, colliders or bodies, advance them with Steps, Walk or
// Frames where needed, and compare query results, positions and the world's counters with worked
// values. A recurring rule is that a transform written by code must be visible to the next query
// without a step in between. The derived fixtures add no behaviour and group the tests by subject.
// The last part loads scenes from JSON and runs a scripted walker through a trigger.
class PhysicsQueryTest : public PhysicsTest {};

// One ray and its expected result. The direction need not have unit length, and distance is
// compared only when a hit is expected.
struct RayCase {
    const char* name;
    Vector3 origin, dir;
    float maxDistance;
    int mask;
    QueryTriggerInteraction q;
    const char* expect;  // name of the object hit, or "" for none
    float distance;
};

// Along +x from the origin: Inside (0..1, the ray starts in it), Zone trigger (2..3),
// Hidden on Ignore Raycast (4..5), Wall (6..7), Ground floor below.
TEST_F(PhysicsQueryTest, RaycastDefaultsAndFilters) {
    // Spans x -0.25 to 1.25. Rays from the origin therefore start inside it and skip it, while the
    // RaycastAll below starts at x = -1 and enters it from outside.
    Box("Inside", {0.5f, 0, 0}, {1.5f, 1, 1});
    Box("Zone", {2.5f, 0, 0}, {1, 1, 1}, true);
    // Layer 2 is Ignore Raycast, which DefaultRaycastLayers leaves out and AllLayers includes.
    Box("Hidden", {4.5f, 0, 0}, {1, 1, 1}, false, 2);
    Box("Wall", {6.5f, 0, 0}, {1, 1, 1});
    Floor(-2);
    const int all = Physics::AllLayers;
    const auto def = QueryTriggerInteraction::UseGlobal;
    const std::vector<RayCase> cases = {
        {"triggers count by default; a ray starting inside skips that collider",
         {0, 0, 0},
         {1, 0, 0},
         Mathf::Infinity,
         Physics::DefaultRaycastLayers,
         def,
         "Zone",
         2.0f},
        {"triggers ignored on request",
         {0, 0, 0},
         {1, 0, 0},
         Mathf::Infinity,
         Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         "Wall",
         6.0f},
        {"Ignore Raycast is skipped by default",
         {3.5f, 0, 0},
         {1, 0, 0},
         Mathf::Infinity,
         Physics::DefaultRaycastLayers,
         def,
         "Wall",
         2.5f},
        {"Ignore Raycast is hit when asked",
         {3.5f, 0, 0},
         {1, 0, 0},
         Mathf::Infinity,
         all,
         def,
         "Hidden",
         0.5f},
        {"max distance", {0, 0, 0}, {1, 0, 0}, 1.5f, all, def, "", 0},
        {"layer mask", {0, 0, 0}, {0, -1, 0}, 10, LayerMask::GetMask("Ground"), def, "Floor", 2.0f},
        {"mask without the layer", {0, 0.6f, 0}, {0, -1, 0}, 10, LayerMask::GetMask("Ladder"), def, "", 0},
        {"unnormalised direction",
         {0, 0, 0},
         {0, -5, 0},
         10,
         LayerMask::GetMask("Ground"),
         def,
         "Floor",
         2.0f},
        {"zero direction hits nothing", {0, 0, 0}, {0, 0, 0}, 10, all, def, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, c.mask, c.q);
        // An empty name has a zero first character, so "" means that a miss is expected.
        EXPECT_EQ(got, c.expect[0] != 0);
        // The hit is read only when there was one and one was expected, because a miss leaves no
        // object to ask for a name.
        if (got && c.expect[0]) {
            EXPECT_EQ(hit.gameObject()->name(), c.expect);
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
            // The direction is normalised before scaling: for {0, -5, 0} and distance 2 the point
            // is (0, -2, 0), not (0, -10, 0).
            EXPECT_NEAR((hit.point - (c.origin + c.dir.normalized() * c.distance)).magnitude(), 0.0f, 1e-3f);
        }
    }
    // The table ran with triggers counting by default. With the switch off, a call that names no
    // trigger rule passes through Zone at x = 2 and reaches Wall.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Wall");
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

    // Collide overrides the switch turned off above, and AllLayers brings in Hidden, so the four
    // boxes on the line are reported. The floor runs parallel below and is not touched. The first
    // and last names check the order by distance.
    auto all3 =
        Physics::RaycastAll({-1, 0, 0}, {1, 0, 0}, 100, Physics::AllLayers, QueryTriggerInteraction::Collide);
    ASSERT_EQ(all3.size(), 4u);
    EXPECT_EQ(all3[0].gameObject()->name(), "Inside");
    EXPECT_EQ(all3[3].gameObject()->name(), "Wall");
}

TEST_F(PhysicsQueryTest, SphereQueries) {
    Floor(0, 1, 8);
    Box("Zone", {0, 3, 0}, {1, 1, 1}, true);
    const int ground = LayerMask::GetMask("Ground");
    // The ground probe of the player: a sphere at the feet.
    EXPECT_TRUE(Physics::CheckSphere({0, 0.4f, 0}, 0.495f, ground));
    // The sphere's lowest point is 0.6 - 0.495 = 0.105 above the floor. From a centre at 0.4 it
    // reaches 0.095 below the surface, which is why the check above succeeds.
    EXPECT_FALSE(Physics::CheckSphere({0, 0.6f, 0}, 0.495f, ground));
    EXPECT_FALSE(Physics::CheckSphere({0, 0.4f, 0}, 0.495f, LayerMask::GetMask("Ladder")));
    EXPECT_TRUE(Physics::CheckSphere({0, 3, 0}, 0.1f));
    EXPECT_FALSE(Physics::CheckSphere({0, 3, 0}, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore));

    // The sphere reaches from y = -0.2 to 4.2, so it touches both the floor and the trigger box
    // between 2.5 and 3.5.
    auto found = Physics::OverlapSphere({0, 2.0f, 0}, 2.2f);
    EXPECT_EQ(found.size(), 2u);
    found = Physics::OverlapSphere({0, 2.0f, 0}, 2.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject()->name(), "Floor");

    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, hit, 10, ground));
    // The distance is how far the centre travels: from y = 5 down to one radius above the floor, 5
    // - 0.5 = 4.5. The ground mask keeps the Zone in between from being hit first.
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    EXPECT_EQ(hit.gameObject()->name(), "Floor");
}

TEST_F(PhysicsQueryTest, TransformWritesReachQueries) {
    GameObject* box = Box("Door", {0, 0, 5}, {2, 2, 0.2f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    box->transform()->SetPosition({0, 0, 3});  // moved by code, no step in between
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 2.9f, 1e-3f);
    // A parent's move moves it too.
    GameObject* hinge = GameObject::Create("Hinge");
    // The hinge is still at the origin, so parenting leaves the box at z = 3. Moving the hinge by
    // 1 then puts it at 4, with its near face at 3.9.
    box->transform()->SetParent(hinge->transform());
    hinge->transform()->SetPosition({0, 0, 1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 3.9f, 1e-3f);
    // Resized while live.
    box->GetComponent<BoxCollider>()->SetSize({2, 2, 1.2f});
    // The box keeps its centre at z = 4 and grows to 1.2 thick, so the near face comes forward to
    // 4 - 0.6 = 3.4.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 3.4f, 1e-3f);
    // Inactive: out of the world; active again: back.
    hinge->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    hinge->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    const Bounds b = box->GetComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.center.z, 4.0f, 1e-3f);
    EXPECT_NEAR(b.size().x, 2.0f, 0.1f);
}

class PhysicsBodyTest : public PhysicsTest {};

TEST_F(PhysicsBodyTest, KinematicSwitchAndImpulse) {
    GameObject* go = Box("Crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody* rb = Body(go, true, 10);
    Steps(20);
    EXPECT_EQ(go->transform()->position().y, 5.0f);  // kinematic: no gravity
    rb->SetIsKinematic(false);
    // Gravity is switched off so that the impulse alone accounts for the motion measured next.
    rb->SetUseGravity(false);
    rb->AddForce({50, 0, 0}, ForceMode::Impulse);  // 50 N·s on 10 kg
    // The velocity changes at once, before any step: 50 / 10 = 5 m/s. The following step then
    // moves the body 5 * 0.015 = 0.075 m.
    EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(go->transform()->position().x, 5.0f * kStep, 1e-4f);
    rb->AddForce({0, 0, 2}, ForceMode::VelocityChange);
    // VelocityChange leaves mass out, so the 10 kg body gains the full 2 m/s.
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-4f);
    // Back to kinematic: it holds still where it is.
    rb->SetIsKinematic(true);
    const Vector3 held = go->transform()->position();
    Steps(10);
    EXPECT_EQ(go->transform()->position(), held);
    // Gravity on a dynamic body.
    rb->SetIsKinematic(false);
    rb->SetUseGravity(true);
    Steps(10);
    // Ten steps of 0.015 s give -1.4715 m/s. This also requires that the kinematic period left no
    // vertical speed behind.
    EXPECT_NEAR(rb->velocity().y, -9.81f * kStep * 10, 1e-3f);
}

TEST_F(PhysicsBodyTest, DynamicBodyPlacedByCodeTeleports) {
    Floor();
    GameObject* ball = GameObject::Create("Ball");
    ball->AddComponent<SphereCollider>();
    ball->transform()->SetPosition({0, 3, 0});
    Rigidbody* rb = Body(ball, false);
    Steps(10);
    ASSERT_LT(ball->transform()->position().y, 3.0f);
    ball->transform()->SetPosition({20, 10, 0});  // a pool reuses it
    // Ten steps of falling have built up downward speed. Without this reset it would add to the
    // drop measured after the teleport.
    rb->SetVelocity(Vector3::zero);
    Steps(1);
    EXPECT_NEAR(ball->transform()->position().x, 20.0f, 1e-4f);
    // The step updates velocity first and then moves by the new velocity, so the first drop is g *
    // dt * dt, about 0.0022 m.
    EXPECT_NEAR(ball->transform()->position().y, 10.0f - 9.81f * kStep * kStep, 1e-3f);
    // Inactive: leaves the world and keeps still; back where it was when activated.
    ball->SetActive(false);
    Steps(5);
    // The spot where the ball was must be empty while it is inactive, which shows that the body
    // has left the world and is not merely paused.
    EXPECT_FALSE(Physics::CheckSphere({20, 10, 0}, 0.1f));
    ball->SetActive(true);
    EXPECT_TRUE(Physics::CheckSphere(ball->transform()->position(), 0.1f));
}

TEST_F(PhysicsBodyTest, IgnoredLayersPassThrough) {
    Floor(0, 1, 8);
    Physics::IgnoreLayerCollision(8, 9);
    // The pair is set as (8, 9) and read as (9, 8), since the rule has to hold whichever layer
    // comes first.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    GameObject* ghost = Box("Ghost", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, false, 9);
    Body(ghost, false);
    GameObject* solid = Box("Solid", {3, 1, 0}, {0.5f, 0.5f, 0.5f});
    Body(solid, false);
    Steps(100);
    // After 1.5 s of free fall the ghost is far below the floor, while the solid box rests with
    // its centre at half its height, 0.25.
    EXPECT_LT(ghost->transform()->position().y, -2.0f);
    EXPECT_NEAR(solid->transform()->position().y, 0.25f, 0.05f);
}

TEST_F(PhysicsBodyTest, CollidersOfABodyMoveWithItInAnyOrder) {
    Floor();
    // The collider comes before the body on the object, and a second one sits on a child.
    GameObject* cart = Box("Cart", {0, 3, 0}, {2, 0.5f, 1});
    GameObject* mast = Box("Mast", {0, 3.75f, 0}, {0.2f, 1, 0.2f});
    mast->transform()->SetParent(cart->transform());
    GameObject* flag = Box("Flag", {0, 4.5f, 0}, {0.5f, 0.5f, 0.1f}, true);
    flag->transform()->SetParent(mast->transform());
    // The body comes last, after the colliders on the cart, its child and its grandchild exist.
    // Adding it has to gather them, and the trigger belongs to it as well.
    Rigidbody* rb = Body(cart, false, 5);
    EXPECT_EQ(cart->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(mast->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    EXPECT_EQ(flag->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    // The tall stack could tip over on landing. Kept upright, it holds its vertical offsets, on
    // which the later height checks rest.
    rb->SetFreezeRotation(true);
    Steps(150);
    EXPECT_NEAR(cart->transform()->position().y, 0.25f, 0.05f);
    // Rays name the collider they hit, the body through it.
    RaycastHit hit;
    // After landing, the cart's centre is at 0.25 and the mast's 0.75 higher at 1.0, so the ray
    // passes over the cart and meets the mast.
    ASSERT_TRUE(Physics::Raycast({0, 1.0f, -3}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(hit.collider->gameObject(), mast);
    EXPECT_EQ(hit.rigidbody(), rb);
    // The collider names the part that was struck, while the hit's transform is that of the object
    // holding the body.
    EXPECT_EQ(hit.transform(), cart->transform());
    // The trigger on the child rode along.
    EXPECT_TRUE(Physics::CheckSphere(flag->transform()->position(), 0.05f));
    // The flag keeps its offset of 4.5 - 3 = 1.5 above the cart, which gives 0.25 + 1.5 = 1.75.
    EXPECT_NEAR(flag->transform()->position().y, 1.75f, 0.06f);
    // Without the body the colliders are static where they are.
    Object::DestroyImmediate(rb);
    EXPECT_EQ(mast->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    const Vector3 at = cart->transform()->position();
    Steps(20);
    // Compared exactly, because colliders with no body must not move at all. The ray below shows
    // that they remain in the world.
    EXPECT_EQ(cart->transform()->position(), at);
    EXPECT_TRUE(Physics::Raycast({0, 1.0f, -3}, {0, 0, 1}, 10));
}

TEST_F(PhysicsBodyTest, LayerChangesAtRunTime) {
    GameObject* box = Box("Box", {0, 0, 3}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::GetMask("Default")));
    box->SetLayer(9);
    // No step runs between SetLayer and this ray, so the layer change alone has to reach the
    // collision filter.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::GetMask("Default")));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, LayerMask::GetMask("Ladder")));
    box->SetLayer(2);  // Ignore Raycast
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
}

TEST_F(PhysicsBodyTest, CollisionCarriesContactsFromTheReceiversSide) {
    Floor();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({0, 2, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Body(ball, false);
    // Keeps what the first collision message carried, so that the test can read it after the loop.
    // The contact list may be empty, and normal then keeps its previous value.
    struct Probe : Script {
        Vector3 normal, relative;
        int enters = 0;
        void OnCollisionEnter(const Collision& c) override {
            ++enters;
            if (!c.contacts.empty()) normal = c.contacts[0].normal;
            relative = c.relativeVelocity;
        }
    };
    auto* probe = ball->AddComponent<Probe>();
    // Stops on the step that brings the first contact, before a bounce could add another enter.
    // The limit of 120 steps, 1.8 s, is ample for a 1.5 m fall.
    for (int i = 0; i < 120 && probe->enters == 0; ++i) Steps(1);
    ASSERT_EQ(probe->enters, 1);
    EXPECT_GT(probe->normal.y, 0.9f);  // pointing at the ball, away from the floor
    // Seen from the ball, the relative velocity points down. A drop of 1.5 m gives about 5.4 m/s,
    // well past the threshold.
    EXPECT_LT(probe->relative.y, -1.0f);
}

// Runs a 20-box pile in a fresh runtime and returns every position.
std::vector<Vector3> Pile() {
    Runtime rt;
    Time::SetFixedDeltaTime(0.015f);
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({50, 1, 50});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i) {
        GameObject* b = GameObject::Create("B");
        // The small shifts and the turn of 17 degrees per box make the pile collapse with many
        // contacts, where a change in solving order would show in the final positions.
        b->transform()->SetPosition({(i % 3) * 0.3f, 0.6f + i * 1.05f, (i % 2) * 0.2f});
        b->transform()->SetRotation(Quaternion::Euler(0, i * 17.0f, 0));
        b->AddComponent<BoxCollider>();
        b->AddComponent<Rigidbody>();
        boxes.push_back(b);
    }
    for (int s = 0; s < 300; ++s) Physics::Simulate(0.015f);
    std::vector<Vector3> out;
    // Positions are copied out as values because the objects belong to the Runtime, which ends
    // when this function returns.
    for (auto* b : boxes) out.push_back(b->transform()->position());
    return out;
}

TEST_F(PhysicsBodyTest, TwoFreshWorldsAreBitIdentical) {
    const auto a = Pile();
    const auto b = Pile();
    ASSERT_EQ(a.size(), b.size());
    // Compares raw bytes without tolerance, so one different rounding in 300 steps is enough to
    // fail. The size check has to come first, since memcmp reads the same length from both arrays.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)), 0);
}

TEST_F(PhysicsBodyTest, SimulationModes) {
    GameObject* go = Box("Crate", {0, 100, 0}, {1, 1, 1});
    Body(go, false);
    auto& w = PhysicsWorld::Current();
    long before = w.stepCount();
    Frames(10, 0.03);  // 0.3 s at 0.015: 20 fixed steps
    EXPECT_EQ(w.stepCount() - before, 20);
    Physics::SetSimulationMode(SimulationMode::PerFrame);
    before = w.stepCount();
    const float y0 = go->transform()->position().y;
    Frames(10, 0.03);
    // PerFrame takes one step for a frame whatever its length, so ten frames of 0.03 s give 10
    // steps where FixedUpdate gave 20.
    EXPECT_EQ(w.stepCount() - before, 10);
    EXPECT_LT(go->transform()->position().y, y0);
    Physics::SetSimulationMode(SimulationMode::Script);
    before = w.stepCount();
    Frames(5, 0.03);
    // In Script mode frames do not step the world, which leaves that to calls of
    // Physics::Simulate.
    EXPECT_EQ(w.stepCount(), before);
    Physics::SetSimulationMode(SimulationMode::FixedUpdate);
    Frames(1, 0.03);
    // One frame of 0.03 s holds two steps of 0.015 s. The 0.15 s that passed in Script mode is not
    // caught up, or ten more steps would show here.
    EXPECT_EQ(w.stepCount() - before, 2);
}

// Syncs visit only what changed: every way a collider's placement or settings can change must
// still reach Bullet. Each case has its own lane along x: a door 0.2 m thick at z = 5 under a
// hinge at z = 0, everything synced and at rest before the change; a ray along +z then measures it.
class PhysicsSyncTest : public PhysicsTest {};

// One way to change a door's placement or settings, with the ray result expected afterwards. A
// negative distance means a miss.
struct SyncCase {
    const char* name;
    std::function<void(GameObject* hinge, GameObject* door)> change;
    float distance;  // to the door's near face, or < 0 for no hit
    int mask = Physics::DefaultRaycastLayers;
    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal;
};

TEST_F(PhysicsSyncTest, EveryKindOfChangeReachesTheWorld) {
    const SyncCase cases[] = {
        {"the parent moved", [](GameObject* h, GameObject*) { h->transform()->Translate({0, 0, -2}); }, 2.9f},
        {"a grandparent moved",
         [](GameObject* h, GameObject*) {
             GameObject* root = GameObject::Create("Root");
             // The root is placed on the hinge first, so the reparenting itself moves nothing. The
             // 1 m shift then comes from two levels up and gives 5.9.
             root->transform()->SetPosition(h->transform()->position());
             h->transform()->SetParent(root->transform());
             root->transform()->Translate({0, 0, 1});
         },
         5.9f},
        {"reparented",
         [](GameObject* h, GameObject* d) {
             GameObject* other = GameObject::Create("Other");
             other->transform()->SetPosition(h->transform()->position() + Vector3(0, 0, 2));
             // Passing false keeps the local position of z = 5 instead of the world one. Under a
             // parent at z = 2 the door lands at 7, with its near face at 6.9.
             d->transform()->SetParent(other->transform(), false);
         },
         6.9f},
        {"the parent scaled", [](GameObject* h, GameObject*) { h->transform()->SetLocalScale({1, 1, 2}); }, 9.8f},
        {"resized", [](GameObject*, GameObject* d) { d->GetComponent<BoxCollider>()->SetSize({2, 2, 1.2f}); }, 4.4f},
        {"turned into a trigger the ray skips",
         [](GameObject*, GameObject* d) { d->GetComponent<BoxCollider>()->SetIsTrigger(true); }, -1,
         Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore},
        {"layer changed, old mask", [](GameObject*, GameObject* d) { d->SetLayer(9); }, -1,
         LayerMask::GetMask("Default")},
        {"layer changed, new mask", [](GameObject*, GameObject* d) { d->SetLayer(9); }, 4.9f,
         LayerMask::GetMask("Ladder")},
        {"re-enabled after the parent moved",
         [this](GameObject* h, GameObject* d) {
             // The parent moves while the collider is out of the world. Enabling it again has to
             // read the current pose and not the one held when it left.
             d->GetComponent<BoxCollider>()->SetEnabled(false);
             Steps(1);
             h->transform()->Translate({0, 0, 1});
             Steps(3);
             d->GetComponent<BoxCollider>()->SetEnabled(true);
         },
         5.9f},
        {"re-activated after moving while inactive",
         [this](GameObject* h, GameObject*) {
             h->SetActive(false);
             // The hinge moves while inactive, so nothing can follow it at that moment. Activation
             // has to place the door at z = 4, with its near face at 3.9.
             h->transform()->Translate({0, 0, -1});
             Steps(3);
             h->SetActive(true);
         },
         3.9f},
        {"carried by a kinematic body on its parent",
         [this](GameObject* h, GameObject*) {
             // The new body on the hinge takes over the door's collider, so the later move must
             // reach the door through the body instead of through a static collider.
             Body(h, true);
             Steps(3);
             h->transform()->Translate({0, 0, 2});
         },
         6.9f},
    };
    float x = 0;
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects from earlier cases stay in the world. Lanes 10 m apart keep the 2 m wide doors
        // out of the other rays' way.
        x += 10;
        GameObject* hinge = GameObject::Create("Hinge");
        hinge->transform()->SetPosition({x, 0, 0});
        GameObject* door = Box("Door", {x, 0, 5}, {2, 2, 0.2f});
        // Parented after placement with the hinge at z = 0, so the door keeps its world position
        // and has a local z of 5.
        door->transform()->SetParent(hinge->transform());
        Steps(3);  // synced, and at rest
        c.change(hinge, door);
        // Through a query's own sync, then again after steps.
        for (int pass = 0; pass < 2; ++pass) {
            RaycastHit hit;
            const bool got = Physics::Raycast({x, 0, 0}, {0, 0, 1}, hit, 20, c.mask, c.q);
            EXPECT_EQ(got, c.distance >= 0) << "pass " << pass;
            if (got && c.distance >= 0) {
                EXPECT_EQ(hit.collider->gameObject(), door) << "pass " << pass;
                EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << "pass " << pass;
            }
            // The second pass repeats the ray after three steps, which catches a change that a
            // query shows but stepping then overwrites.
            Steps(3);
        }
    }
}

// A sync after a step in which nothing moved visits nothing; one that follows a move visits
// what moved, not the rest of the world; a body asleep on a kinematic body wakes when a parent
// moves the kinematic one.
TEST_F(PhysicsSyncTest, SyncCostsWhatChanged) {
    Floor();
    // Two hundred still crates in ten rows, from z = 5 to 32. A sync that walked the whole world
    // would add them to the visit count.
    for (int i = 0; i < 200; ++i) Box("Crate", {(i % 20) * 3.0f - 30, 0.5f, (i / 20) * 3.0f + 5}, {1, 1, 1});
    GameObject* shelf = GameObject::Create("Shelf");
    GameObject* plank = Box("Plank", {0, 1.5f, -5}, {2, 0.2f, 2});
    plank->transform()->SetParent(shelf->transform());
    Body(plank, true);
    // The crate starts with its underside at 1.85, above the plank's top at 1.6, so it drops a
    // short way and settles.
    GameObject* crate = Box("Loose", {0, 2.1f, -5}, {0.5f, 0.5f, 0.5f});
    Rigidbody* rb = Body(crate, false);
    CharacterController* cc = Controller({-5, 0, -5});
    Steps(200);  // everything settles; the crate falls asleep on the plank
    ASSERT_TRUE(rb->IsSleeping());
    auto& w = PhysicsWorld::Current();
    // The baseline for the counts below. It is read after settling, so visits made during setup
    // and the fall are left out.
    long visits = w.syncVisits();
    Steps(10);
    RaycastHit hit;
    // A query syncs before it looks, so the ray is included to show that this sync costs nothing
    // either when nothing has moved.
    EXPECT_TRUE(Physics::Raycast({5, 5, 20}, Vector3::down, hit, 10));
    EXPECT_EQ(w.syncVisits(), visits) << "nothing moved";
    // The controller's own moves are mirrored as it makes them.
    for (int i = 0; i < 10; ++i) {
        cc->Move({0.05f, -0.01f, 0});
        Steps(1);
    }
    EXPECT_EQ(w.syncVisits(), visits) << "only the controller moved";
    // The shelf lifts the plank under the sleeping crate: two records visited (the plank's body
    // and its collider), and the crate wakes.
    shelf->transform()->Translate({0, 0.02f, 0});
    Steps(1);
    EXPECT_EQ(w.syncVisits(), visits + 2);
    EXPECT_FALSE(rb->IsSleeping());
    // Starts at 1 because one lift was already made, giving 25 lifts of 0.02, or 0.5 m in all. The
    // plank's top ends at 2.1 and the crate's centre at 2.1 + 0.25 = 2.35.
    for (int i = 1; i < 25; ++i) {
        shelf->transform()->Translate({0, 0.02f, 0});
        Steps(1);
    }
    Steps(60);
    EXPECT_NEAR(crate->transform()->position().y, 2.35f, 0.05f);  // on the raised plank
}

class PhysicsGeometryTest : public PhysicsTest {};

TEST_F(PhysicsGeometryTest, CollectStaticGeometry) {
    Floor(0, 1, 8);                              // walkable
    Box("Zone", {0, 1, 0}, {1, 1, 1}, true, 8);  // trigger: not geometry
    GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1}, false, 8);
    Body(crate, false);  // dynamic: not geometry
    GameObject* lift = Box("Lift", {5, 1, 0}, {2, 0.2f, 2}, false, 8);
    Body(lift, true);                             // kinematic: geometry
    Box("Wall", {0, 1, 5}, {1, 1, 1}, false, 0);  // other layer
    CharacterController* cc = Controller({3, 0, 3});
    cc->gameObject()->SetLayer(8);  // controllers never count
    GameObject* ball = GameObject::Create("Ball");
    ball->SetLayer(8);
    ball->AddComponent<SphereCollider>();
    GameObject* off = Box("Off", {0, 1, -5}, {1, 1, 1}, false, 8);
    off->SetActive(false);

    std::vector<Vector3> v;
    std::vector<int> t;
    Physics::CollectStaticGeometry(LayerMask::GetMask("Ground"), v, t);
    ASSERT_EQ(t.size() % 3, 0u);
    // Floor and lift boxes (12 triangles each) and the ball's coarse sphere.
    const size_t sphereTris = t.size() / 3 - 24;
    // The spare triangles must come from the ball. They are bounded from below, not counted
    // exactly, so the test does not depend on how finely the sphere is divided.
    EXPECT_GT(sphereTris, 20u);
    // Every box triangle faces outwards; the floor's top faces up at y = 0.
    int upAtZero = 0;
    // Relies on the output order: the floor's 12 triangles come first, then the lift's. Indices
    // below 36 are therefore measured against the floor's centre and the rest against the lift's.
    for (size_t i = 0; i < 24 * 3; i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        const Vector3 centre = (a + b + c) / 3.0f;
        const Vector3 boxCentre = i < 36 ? Vector3(0, -0.5f, 0) : Vector3(5, 1, 0);
        // The cross product gives the side the winding faces. A positive dot product with the
        // direction from box centre to triangle centre means that this side points out of the box.
        EXPECT_GT(Vector3::Dot(n, centre - boxCentre), 0.0f) << "triangle " << i / 3;
        if (n.y > 0.99f && std::fabs(a.y) < 1e-4f) ++upAtZero;
    }
    // The floor's top is a rectangle made of two triangles. The lift's top is at y = 1.1 and does
    // not count.
    EXPECT_EQ(upAtZero, 2);
    // Appends to what is there; a mesh collider gives its own triangles.
    GameObject* m = GameObject::Create("Mesh");
    m->SetLayer(8);
    m->transform()->SetPosition({0, 10, 0});
    m->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    const size_t before = t.size();
    Physics::CollectStaticGeometry(LayerMask::GetMask("Ground"), v, t);
    // The vectors are not cleared, so the second call adds the earlier geometry again plus the new
    // mesh's three indices.
    EXPECT_EQ(t.size(), before * 2 + 3);
    // The mesh comes last and its indices are shifted past the vertices already there. The last
    // index minus 2 is its first vertex, which sits at y = 10 after the object's position is
    // applied.
    EXPECT_EQ(v[t.back() - 2].y, 10.0f);
}

TEST_F(PhysicsGeometryTest, MeshColliderBlocksAndRejectsBadInput) {
    GameObject* m = GameObject::Create("Ground");
    auto* mesh = m->AddComponent<MeshCollider>();
    // A 20 x 20 quad at y = 0, wound to face up.
    mesh->SetMesh({{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}}, {0, 1, 2, 0, 2, 3});
    CharacterController* cc = Controller({0, 3, 0});
    Walk(cc, {0, -0.5f, 0}, 10);
    // The moves ask for 5 m down from y = 3, so the capsule would end at -2 if the flat mesh did
    // not hold it.
    EXPECT_NEAR(cc->transform()->position().y, 0.02f, 0.03f);
    EXPECT_TRUE(Physics::Raycast({5, 1, 0}, {0, -1, 0}, 2));
    EXPECT_FALSE(Physics::Raycast({5, -1, 0}, {0, 1, 0}, 2));  // back faces are not hit

    LogCapture cap;
    // Indices 1 and 2 point past the single vertex.
    mesh->SetMesh({{0, 0, 0}}, {0, 1, 2});
    EXPECT_TRUE(cap.Contains("outside"));
    // A rejected mesh leaves the collider empty instead of keeping the old quad, and the last ray
    // confirms that the quad is gone from the world too.
    EXPECT_TRUE(mesh->triangles().empty());
    mesh->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1});
    EXPECT_TRUE(cap.Contains("multiple of 3"));
    EXPECT_FALSE(Physics::Raycast({5, 1, 0}, {0, -1, 0}, 2));
}

class PhysicsContentTest : public PhysicsTest {};

TEST_F(PhysicsContentTest, LayerSettingsAndSceneColliders) {
    ASSERT_TRUE(LayerMask::LoadSettingsText(
        R"({"layers": {"20": "Bridge", "21": "Spirit"}, "ignoreCollisions": [["Bridge", "Spirit"]]})"));
    EXPECT_EQ(LayerMask::NameToLayer("Bridge"), 20);
    // A mask has one bit per layer number, so names combine with a bitwise or.
    EXPECT_EQ(LayerMask::GetMask("Bridge", "Spirit"), (1 << 20) | (1 << 21));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(20, 21));
    {
        LogCapture cap;
        // An unknown name adds no bit and is logged, so a misspelt mask matches nothing instead of
        // everything.
        EXPECT_EQ(LayerMask::GetMask("Nope"), 0);
        EXPECT_TRUE(cap.Contains("Nope"));
        // Layer 40 does not fit a 32-bit mask. The settings are refused, and the name stays
        // unknown, as the -1 below shows.
        EXPECT_FALSE(LayerMask::LoadSettingsText(R"({"layers": {"40": "Far"}})"));
        EXPECT_FALSE(LayerMask::LoadSettingsText("not json"));
        EXPECT_EQ(LayerMask::NameToLayer("Far"), -1);
    }
    content().Write("scenes/Yard.json", R"({"objects": [
        {"name": "Deck", "layer": "Bridge", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Zone", "position": [0, 1, 0],
         "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2}]},
        {"name": "Hero", "position": [0, 0.02, 0],
         "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0],
                         "skinWidth": 0.02}]}
    ]})");
    // LoadSceneNow finishes before it returns, so the objects can be looked up on the next line
    // without running a frame.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
    GameObject* deck = GameObject::Find("Deck");
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->layer(), 20);
    EXPECT_TRUE(GameObject::Find("Zone")->GetComponent<SphereCollider>()->isTrigger());
    auto* cc = GameObject::Find("Hero")->GetComponent<CharacterController>();
    // A controller just loaded has made no contact yet. It takes a downward move to become
    // grounded.
    cc->Move({0, -0.1f, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 0.3f, LayerMask::GetMask("Bridge")));
    // Layer names and content rules are process-wide: leave them as found.
    ASSERT_TRUE(LayerMask::LoadSettingsText("{}"));
    // The empty settings name no layers, so the two names added above are cleared by hand.
    Layers::SetName(20, "");
    Layers::SetName(21, "");
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// Walks along +x at `speed` with a small push down, as the player's movement does.
class SceneWalker : public Script {
public:
    // The value in the scene file replaces this default through the field registered in Reflect.
    float speed = 5;
    int enters = 0, exits = 0, stays = 0;
    void Update() override {
        // Without a controller on the object, Update does nothing. With one, the move is scaled by
        // the frame time, so the speed is in metres per second.
        if (auto* cc = GetComponent<CharacterController>())
            cc->Move(Vector3(speed * Time::deltaTime(), -2 * Time::deltaTime(), 0));
    }
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerStay(Collider*) override { ++stays; }
    void OnTriggerExit(Collider*) override { ++exits; }
    static void Reflect(Reflector& r) {
        // The base class registers its fields first, so that a derived script adds to them.
        Script::Reflect(r);
        r.Field("speed", &SceneWalker::speed);
    }
};
VORN_COMPONENT(SceneWalker)

TEST_F(PhysicsContentTest, SceneWalkerCrossesACheckpoint) {
    content().Write("scenes/Course.json", R"({"objects": [
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [40, 1, 10]}]},
        {"name": "Checkpoint", "position": [2.5, 1, 0],
         "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 4]}]},
        {"name": "Runner", "position": [0, 0.1, 0],
         "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0],
                         "skinWidth": 0.02, "stepOffset": 0.35},
                        {"type": "SceneWalker", "speed": 5}]}
    ]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Course"));
    GameObject* runner = GameObject::Find("Runner");
    auto* walker = runner->GetComponent<SceneWalker>();
    // One starting frame and 60 moving ones amount to a second of walking, which at 5 m/s gives
    // the 5 m checked below.
    Frames(61);  // the first frame only starts the behaviours
    EXPECT_NEAR(runner->transform()->position().x, 5.0f, 0.1f);
    EXPECT_TRUE(runner->GetComponent<CharacterController>()->isGrounded());
    // The sphere's centre is 0.4 above the feet and its radius 0.45, so it reaches 0.05 below them
    // and bridges the skin gap to the floor.
    EXPECT_TRUE(Physics::CheckSphere(runner->transform()->position() + Vector3(0, 0.4f, 0), 0.45f,
                                     LayerMask::GetMask("Ground")));
    EXPECT_EQ(walker->enters, 1);
    EXPECT_EQ(walker->exits, 1);
    // The trigger spans x 2 to 3 and the capsule's radius is 0.4, so they overlap for about 1.8 m
    // of travel. At 5 m/s that is 0.36 s, some 24 fixed steps, comfortably above 10.
    EXPECT_GT(walker->stays, 10);
}

}  // namespace
}  // namespace vorn::test
