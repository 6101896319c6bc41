// NavMeshAgent: reaching targets, stopping, warping, links, enabling and destruction,
// determinism.
#include "engine/nav/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavMeshLink.h"
#include "engine/nav/NavWorld.h"
#include "support/EngineFixture.h"
#include "tests/engine/nav/NavTestGeometry.h"

namespace vorn {
namespace {

using test::NavGeometry;

// Two 10 m deep floors with a 2 m gap between them (z in -1..1).
NavGeometry GapCourse() {
    // The slabs share no edge, so only a link or an extra floor can join them. Tests start at z -8
    // and aim at z 8, one on each slab.
    NavGeometry g;
    g.Floor(-10, -11, 10, -1, 0);
    g.Floor(-10, 1, 10, 11, 0);
    return g;
}

// A 40 x 40 m floor with a wall 12 m long and half a metre thick through its centre. Routes along
// z = -10 or z = 10 run clear of it, while a route across z = 0 with x between -6 and 6 has to go
// round an end.
NavGeometry OpenFloor() {
    NavGeometry g;
    g.Floor(-20, -20, 20, 20, 0);
    g.Box({-6, 0, -0.25f}, {6, 2, 0.25f}, false);
    return g;
}

// Helpers that put agents and links into the fixture's running engine. Build the mesh first unless
// the test is about an agent that waits for one.
class NavMeshAgentTest : public test::EngineTest {
protected:
    // The position is set before the component is added because the agent binds to the mesh where
    // its object stands. Added first, it would try to bind at the object's initial place instead.
    NavMeshAgent* Agent(const Vector3& at, const char* name = "Agent") {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    // The link is live as soon as this returns, so a path asked for in the same frame can already
    // use it.
    NavMeshLink* Link(const Vector3& a, const Vector3& b) {
        GameObject* go = GameObject::Create("Link");
        auto* l = go->AddComponent<NavMeshLink>();
        l->SetStartPoint(a);
        l->SetEndPoint(b);
        return l;
    }
    // Frames until `done` or the limit; returns the frames run.
    template <class Pred>
    int RunUntil(Pred done, int limit = 1200) {
        // The predicate runs before each frame, so a condition that already holds costs no frame,
        // and lambdas may also use it to sample state. Reaching the limit is no failure in itself:
        // callers must check the result afterwards. At 60 frames a second the default limit is 20
        // seconds.
        int n = 0;
        while (n < limit && !done()) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(NavMeshAgentTest, ReachesItsDestinationWithinStoppingDistance) {
    ASSERT_TRUE(OpenFloor().Build());
    for (float stop : {0.0f, 1.0f, 2.5f}) {
        // A new agent for each stopping distance, so no speed or path carries over from the
        // previous round.
        NavMeshAgent* a = Agent({-3, 0, -8});
        a->SetStoppingDistance(stop);
        const Vector3 target(3, 0, 8);  // behind the wall
        ASSERT_TRUE(a->SetDestination(target));
        // Status and distance are current in the same frame.
        EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
        EXPECT_TRUE(a->hasPath());
        EXPECT_FALSE(a->pathPending());
        const float first = a->remainingDistance();
        // The straight line is about 17.1 m (6 across, 16 along) and goes through the wall, so a
        // real route round it must be longer.
        EXPECT_GT(first, Vector3::Distance({-3, 0, -8}, target));
        RunUntil([&] {
            // Distance alone is not enough: the agent can be inside the stopping distance and
            // still braking.
            return a->remainingDistance() <= a->stoppingDistance() && a->velocity().magnitude() < 1e-3f;
        });
        EXPECT_LE(a->remainingDistance(), stop + 0.01f) << stop;
        const float dist = Vector3::Distance(a->transform()->position(), target);
        // The straight distance is checked as well as the reported one. With a stopping distance
        // of 2.5 the agent must end between 2.2 and 2.58 m from the target.
        EXPECT_LE(dist, stop + 0.08f) << stop;
        EXPECT_GE(dist, stop - 0.3f) << stop;  // it stops near the stopping distance, not on the target
        EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
        // Destroyed at once, so the next agent starts from the same spot with nobody in its way.
        Object::DestroyImmediate(a->gameObject());
    }
}

TEST_F(NavMeshAgentTest, MovesAtItsSpeedAndFacesItsWay) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetSpeed(5);
    // At this acceleration 5 m/s takes 5 ms, less than one frame, so one second covers very nearly
    // 5 m: from x = -15 to -10. A gentle start would fall short of the tolerance.
    a->SetAcceleration(1000);
    a->SetAngularSpeed(10000);
    a->SetDestination({15, 0, -10});
    Frames(60);  // one second
    EXPECT_NEAR(a->transform()->position().x, -10, 0.2f);
    EXPECT_NEAR(a->velocity().magnitude(), 5, 0.05f);
    EXPECT_NEAR(a->desiredVelocity().x, 5, 0.05f);
    // A dot product above 0.99 allows about 8 degrees between the facing and the direction of
    // travel.
    EXPECT_GT(Vector3::Dot(a->transform()->forward(), Vector3::right), 0.99f);
}

TEST_F(NavMeshAgentTest, IsStoppedHoldsTheAgentAndKeepsThePath) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetDestination({15, 0, -10});
    Frames(30);
    a->SetIsStopped(true);
    Frames(60);  // time to brake
    // Taken only after the braking time, since stopping is not instant. From here on the position
    // must not change at all.
    const Vector3 held = a->transform()->position();
    Frames(60);
    EXPECT_EQ(a->transform()->position(), held);
    EXPECT_EQ(a->velocity(), Vector3::zero);
    EXPECT_TRUE(a->hasPath());
    // No new SetDestination call: the agent has to carry on along the path it kept.
    a->SetIsStopped(false);
    Frames(30);
    EXPECT_GT(a->transform()->position().x, held.x + 0.5f);
}

TEST_F(NavMeshAgentTest, ResetPathDropsThePathAndTheAgentComesToRest) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetDestination({15, 0, -10});
    Frames(30);
    // The path state changes within the call, but the body still has speed, hence the frames
    // before the rest position is taken.
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    // Without a path the status reads PathComplete and the distance 0, just as on arrival, so
    // hasPath is what tells the two apart.
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(a->remainingDistance(), 0);
    Frames(60);
    const Vector3 rest = a->transform()->position();
    Frames(10);
    EXPECT_EQ(a->transform()->position(), rest);
}

TEST_F(NavMeshAgentTest, UnreachableTargetGivesPartialAndTheAgentGoesAsFarAsItCan) {
    NavGeometry g = GapCourse();
    ASSERT_TRUE(g.Build());
    NavMeshAgent* a = Agent({0, 0, -8});
    // A partial path still counts as success. The caller learns that the target is out of reach
    // from pathStatus, not from the return value.
    EXPECT_TRUE(a->SetDestination({0, 0, 8}));
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(a->hasPath());
    // The remaining distance runs to the end of the partial path, not to the requested target, so
    // it reaches zero at the gap.
    RunUntil([&] { return a->remainingDistance() < 1e-3f && a->velocity() == Vector3::zero; });
    EXPECT_GT(a->transform()->position().z, -2.0f);  // at the near edge
    EXPECT_LT(a->transform()->position().z, -1.0f);
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathPartial);
    // A destination off every mesh is refused and leaves no path.
    EXPECT_FALSE(a->SetDestination({0, 0, 60}));
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(a->hasPath());
    NavMeshPath p;
    // The refused destination does not unbind the agent: it can still plan from where it stands,
    // and the result goes into p instead of becoming its own path.
    EXPECT_TRUE(a->CalculatePath({0, 0, 8}, p));
    EXPECT_EQ(p.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshAgentTest, WarpMovesOnlyOntoTheMesh) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetDestination({15, 0, -10});
    // A successful warp also drops the path; otherwise the agent would set off again for the old
    // destination.
    EXPECT_TRUE(a->Warp({5, 0, 5}));
    EXPECT_NEAR(Vector3::Distance(a->transform()->position(), {5, 0, 5}), 0, 0.08f);
    EXPECT_FALSE(a->hasPath());
    // A refused warp has no side effects: the agent stays at the previous warp's place and remains
    // bound.
    EXPECT_FALSE(a->Warp({100, 0, 100}));
    EXPECT_NEAR(a->transform()->position().x, 5, 0.05f);
    EXPECT_TRUE(a->isOnNavMesh());
    Frames(10);
    EXPECT_NEAR(a->transform()->position().x, 5, 0.05f);  // no path: it stays
}

TEST_F(NavMeshAgentTest, MoveSlidesAlongTheMeshAndBaseOffsetLiftsTheTransform) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({0, 1, -3});
    a->SetBaseOffset(1);
    // Warp takes a point on the mesh, and the offset is added for the transform: mesh height 0
    // plus offset 1 gives y = 1.
    ASSERT_TRUE(a->Warp({0, 0, -3}));
    EXPECT_NEAR(a->transform()->position().y, 1, 0.08f);
    // From z = -3 the full step would end at z = 7. The wall's near face is at -0.25, so the agent
    // must stay in front of it.
    a->Move({0, 0, 10});  // into the wall
    EXPECT_LT(a->nextPosition().z, -0.25f);
    EXPECT_NEAR(a->transform()->position().y, 1, 0.08f);
}

TEST_F(NavMeshAgentTest, AMovedTransformTakesTheAgentAlong) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetDestination({15, 0, -10});
    Frames(5);
    // Moving the transform from outside relocates the agent and keeps its destination. From x = 10
    // to the target at 15 leaves 5 m, which the distance below must reflect.
    a->transform()->SetPosition({10, 0, -10});
    Frames(1);
    EXPECT_GT(a->nextPosition().x, 9.9f);
    EXPECT_TRUE(a->hasPath());
    EXPECT_LT(a->remainingDistance(), 5.1f);
}

TEST_F(NavMeshAgentTest, AutomaticLinkTraversalCrossesTheGap) {
    NavGeometry g = GapCourse();
    ASSERT_TRUE(g.Build());
    // Each end lies 0.2 m inside its slab, whose edges are at z = -1 and 1. The link comes before
    // SetDestination, so the first plan can already be complete.
    NavMeshLink* link = Link({0, 0, -1.2f}, {0, 0, 1.2f});
    NavMeshAgent* a = Agent({0, 0, -8});
    ASSERT_TRUE(a->SetDestination({0, 0, 8}));
    EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
    // The distance stays infinite until the link is behind the agent, so the wait below cannot end
    // on the near side.
    EXPECT_TRUE(std::isinf(a->remainingDistance()));  // a link lies ahead
    EXPECT_EQ(NavWorld::Current().linkCount(), 1);
    bool sawLink = false;
    RunUntil([&] {
        // Latched inside the predicate, because the agent is on the link only for part of the run
        // and is off it again at the end.
        sawLink = sawLink || a->isOnOffMeshLink();
        return a->remainingDistance() < 1e-3f;
    });
    EXPECT_TRUE(sawLink);
    EXPECT_NEAR(a->transform()->position().z, 8, 0.05f);
    EXPECT_FALSE(a->isOnOffMeshLink());
    (void)link;
}

TEST_F(NavMeshAgentTest, ManualLinkTraversalWaitsForCompleteOffMeshLink) {
    NavGeometry g = GapCourse();
    ASSERT_TRUE(g.Build());
    NavMeshLink* link = Link({0, 0, -1.2f}, {0, 0, 1.2f});
    NavMeshAgent* a = Agent({0, 0, -8});
    // With automatic crossing off, the agent stops at the link and leaves the crossing to the game
    // until CompleteOffMeshLink is called.
    a->SetAutoTraverseOffMeshLink(false);
    ASSERT_TRUE(a->SetDestination({0, 0, 8}));
    // On the floor the owner is the world's owner; once the agent is on the link, it is the link
    // component.
    EXPECT_EQ(a->navMeshOwner(), NavWorld::Current().owner());
    ASSERT_NE(a->navMeshOwner(), nullptr);
    RunUntil([&] { return a->isOnOffMeshLink(); });
    // RunUntil may also have ended at its limit, and the link data below means nothing unless the
    // agent has arrived.
    ASSERT_TRUE(a->isOnOffMeshLink());
    // Held by value, because the end point is still needed after the link has been completed.
    const OffMeshLinkData data = a->currentOffMeshLinkData();
    EXPECT_TRUE(data.valid);
    EXPECT_LT(data.startPos.z, -1.0f);
    EXPECT_GT(data.endPos.z, 1.0f);
    EXPECT_EQ(data.owner.get(), link);
    EXPECT_EQ(a->navMeshOwner(), link);
    EXPECT_TRUE(std::isinf(a->remainingDistance()));
    // It waits; game code may move the object meanwhile.
    const Vector3 waiting = a->transform()->position();
    Frames(30);
    EXPECT_EQ(a->transform()->position(), waiting);
    // There is no mesh here, half a metre up in the middle of the gap. While the agent is on a
    // link a frame must not pull the transform back, or a scripted jump could not be animated.
    a->transform()->SetPosition({0, 0.5f, 0});  // mid-jump
    Frames(1);
    EXPECT_EQ(a->transform()->position(), Vector3(0, 0.5f, 0));
    // Completing puts the agent on the link's far end wherever the game had left the transform,
    // and the rest of the path goes on from there.
    a->CompleteOffMeshLink();
    EXPECT_FALSE(a->isOnOffMeshLink());
    EXPECT_NEAR(Vector3::Distance(a->transform()->position(), data.endPos), 0, 1e-3f);
    EXPECT_FALSE(std::isinf(a->remainingDistance()));
    a->CompleteOffMeshLink();  // not on a link: nothing
    RunUntil([&] { return a->remainingDistance() < 1e-3f; });
    EXPECT_NEAR(a->transform()->position().z, 8, 0.05f);
}

TEST_F(NavMeshAgentTest, OneWayLinkOnlyLeadsOneWay) {
    NavGeometry g = GapCourse();
    ASSERT_TRUE(g.Build());
    NavMeshLink* link = Link({0, 0, -1.2f}, {0, 0, 1.2f});
    // Changed after the link was created, yet it must count in the very next query.
    link->SetBidirectional(false);
    NavMeshPath p;
    NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, p);
    EXPECT_EQ(p.status(), NavMeshPathStatus::PathComplete);
    // The way back finds no link to use, so it ends at the edge of the far slab.
    NavMesh::CalculatePath({0, 0, 8}, {0, 0, -8}, NavMesh::AllAreas, p);
    EXPECT_EQ(p.status(), NavMeshPathStatus::PathPartial);
    // Without the link's area the gap cannot be crossed.
    NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, 1, p);
    EXPECT_EQ(p.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshAgentTest, EnablingBindsAndDisablingUnbinds) {
    NavMeshAgent* early = Agent({0, 0, -5}, "Early");  // before any mesh: waits without complaint
    LogCapture cap;
    EXPECT_FALSE(early->isOnNavMesh());
    // Building the mesh binds the waiting agent in the same call; no frame runs in between.
    ASSERT_TRUE(OpenFloor().Build());
    EXPECT_TRUE(early->isOnNavMesh());

    // Ten metres above the floor is too far to bind. Unlike the early agent this one has a mesh to
    // miss, so it logs an error.
    NavMeshAgent* far = Agent({0, 10, 0}, "Far");
    EXPECT_FALSE(far->isOnNavMesh());
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "not close enough to the NavMesh"));
    EXPECT_FALSE(far->SetDestination({1, 0, 1}));
    EXPECT_TRUE(cap.Contains("can only be called on an active agent"));
    EXPECT_EQ(far->navMeshOwner(), nullptr);

    // Gives the agent a path, so the checks below can show that disabling drops it.
    early->SetDestination({5, 0, -5});
    early->SetEnabled(false);
    EXPECT_FALSE(early->isOnNavMesh());
    EXPECT_FALSE(early->hasPath());
    EXPECT_EQ(early->remainingDistance(), 0);
    EXPECT_EQ(early->navMeshOwner(), nullptr);
    early->ResetPath();  // harmless
    // The capture still holds the far agent's message. Without clearing it, the check for silence
    // below would find that text.
    cap.Clear();
    // Both calls are refused, but differently: an enabled agent off the mesh logs an error, a
    // disabled one just returns false.
    EXPECT_FALSE(early->SetDestination({5, 0, -5}));
    EXPECT_FALSE(cap.Contains("can only be called"));
    early->transform()->SetPosition({3, 0, 3});
    early->SetEnabled(true);  // binds again where it stands
    EXPECT_TRUE(early->isOnNavMesh());
    EXPECT_NEAR(early->nextPosition().x, 3, 0.05f);
    // Binding again does not bring back the path held before disabling; the game has to set a
    // destination anew.
    EXPECT_FALSE(early->hasPath());
}

TEST_F(NavMeshAgentTest, ADestroyedAgentLeavesTheWorld) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-5, 0, -5});
    NavMeshAgent* b = Agent({5, 0, -5});
    a->SetDestination({-5, 0, 5});
    b->SetDestination({5, 0, 5});
    EXPECT_EQ(NavWorld::Current().agents().size(), 2u);
    // Destroy is followed by a frame so that it can take effect. Deactivating b below takes it off
    // the list with no frame in between.
    Object::Destroy(a->gameObject());
    Frames(1);
    ASSERT_EQ(NavWorld::Current().agents().size(), 1u);
    EXPECT_EQ(NavWorld::Current().agents()[0], b);
    b->gameObject()->SetActive(false);
    EXPECT_TRUE(NavWorld::Current().agents().empty());
    // Frames must also run with no agents left in the world.
    Frames(5);
}

TEST_F(NavMeshAgentTest, RebuildingTheMeshKeepsAgentsGoing) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetDestination({15, 0, -10});
    Frames(30);
    // Builds the same floor while the agent is under way. Binding and path must survive, and it
    // must arrive without a new SetDestination.
    ASSERT_TRUE(OpenFloor().Build());
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->hasPath());
    RunUntil([&] { return a->remainingDistance() < 1e-3f; });
    EXPECT_NEAR(a->transform()->position().x, 15, 0.05f);
}

TEST_F(NavMeshAgentTest, SetPathFollowsACalculatedPath) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-3, 0, -8});
    NavMeshPath p;
    ASSERT_TRUE(a->CalculatePath({3, 0, 8}, p));
    EXPECT_FALSE(a->hasPath());  // calculating does not move it
    ASSERT_TRUE(a->SetPath(p));
    EXPECT_TRUE(a->hasPath());
    // The agent has not moved since the path was calculated, so its own path must have the same
    // corners.
    EXPECT_EQ(a->path().corners().size(), p.corners().size());
    RunUntil([&] { return a->remainingDistance() < 1e-3f; });
    EXPECT_NEAR(Vector3::Distance(a->transform()->position(), {3, 0, 8}), 0, 0.08f);
    // A default-constructed path was never calculated and is refused.
    EXPECT_FALSE(a->SetPath(NavMeshPath{}));
}

TEST_F(NavMeshAgentTest, UpdatePositionOffLeavesTheTransformToTheGame) {
    ASSERT_TRUE(OpenFloor().Build());
    NavMeshAgent* a = Agent({-15, 0, -10});
    a->SetUpdatePosition(false);
    a->SetUpdateRotation(false);
    const Vector3 start = a->transform()->position();
    a->SetDestination({15, 0, -10});
    Frames(60);
    EXPECT_EQ(a->transform()->position(), start);
    EXPECT_EQ(a->transform()->rotation(), Quaternion::identity);
    // The simulated position walks on even though the transform stands still; a game would read
    // nextPosition and move the object itself.
    EXPECT_GT(a->nextPosition().x, -14.0f);
    // Switching it on moves the transform at once, with no frame needed.
    a->SetUpdatePosition(true);  // the transform catches up
    EXPECT_NEAR(a->transform()->position().x, a->nextPosition().x, 1e-4f);
}

TEST_F(NavMeshAgentTest, AgentsMeetingHeadOnKeepApartUnlessAvoidanceIsOff) {
    struct Case {
        ObstacleAvoidanceType type;
        bool apart;
    };
    for (const Case c : {Case{ObstacleAvoidanceType::HighQualityObstacleAvoidance, true},
                         Case{ObstacleAvoidanceType::NoObstacleAvoidance, false}}) {
        ASSERT_TRUE(OpenFloor().Build());
        NavMeshAgent* a = Agent({-10, 0, 10}, "A");
        NavMeshAgent* b = Agent({10, 0, 10}, "B");
        // Both agents get the same setting, so each case shows either two agents that avoid or two
        // that do not.
        for (NavMeshAgent* ag : {a, b}) ag->SetObstacleAvoidanceType(c.type);
        // Each heads for the other's start along the same line, so they must meet near x = 0.
        a->SetDestination({10, 0, 10});
        b->SetDestination({-10, 0, 10});
        // Larger than any real distance here, so the first sample replaces it.
        float closest = 1e9f;
        RunUntil([&] {
            closest = std::min(closest, Vector3::Distance(a->nextPosition(), b->nextPosition()));
            return a->remainingDistance() < 1e-3f && b->remainingDistance() < 1e-3f;
        });
        // One comparison serves both cases: with avoidance the gap never falls to 0.8 m, without
        // it they come closer than that.
        EXPECT_EQ(closest > 0.8f, c.apart) << closest;
        EXPECT_LT(a->remainingDistance(), 1e-3f);  // both still get there
        EXPECT_LT(b->remainingDistance(), 1e-3f);
        Object::DestroyImmediate(a->gameObject());
        Object::DestroyImmediate(b->gameObject());
    }
}

TEST_F(NavMeshAgentTest, AutoUpdatedLinksFollowTheirObject) {
    NavGeometry g = GapCourse();
    ASSERT_TRUE(g.Build());
    for (bool autoUpdate : {false, true}) {
        // The link joins the slabs at first in both rounds, and the assertion before the move
        // proves it.
        NavMeshLink* link = Link({0, 0, -1.2f}, {0, 0, 1.2f});
        link->SetAutoUpdate(autoUpdate);
        NavMeshPath p;
        NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, p);
        ASSERT_EQ(p.status(), NavMeshPathStatus::PathComplete);
        link->transform()->SetPosition({30, 0, 0});  // off the course
        // No frame has run since the move, so an auto-updating link must be followed within the
        // query itself. The other one still works from its old place.
        NavMesh::CalculatePath({0, 0, -8}, {0, 0, 8}, NavMesh::AllAreas, p);
        EXPECT_EQ(p.status(), autoUpdate ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete);
        // The link without auto update still spans the gap. Left alive, it would keep the second
        // round's path complete.
        Object::DestroyImmediate(link->gameObject());
    }
}

TEST_F(NavMeshAgentTest, ACostlyLinkLosesToTheWayRound) {
    NavGeometry g = GapCourse();
    // Overlaps each slab by half a metre, so the floors join at x between 7 and 10.
    g.Floor(7, -1.5f, 10, 1.5f, 0);  // a bridge at one side
    ASSERT_TRUE(g.Build());
    NavMeshLink* link = Link({0, 0, -1.2f}, {0, 0, 1.2f});
    for (float cost : {-1.0f, 50.0f}) {
        // The same link is changed between rounds: at -1 it is the better way, at 50 the detour
        // over the bridge wins.
        link->SetCostModifier(cost);
        NavMeshPath p;
        ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, p));
        EXPECT_EQ(p.status(), NavMeshPathStatus::PathComplete);
        float maxX = -1e9f;
        for (const Vector3& c : p.corners()) maxX = std::max(maxX, c.x);
        // The largest x shows the route taken: a crossing by the link stays near x = 0, while the
        // bridge begins at x = 7.
        EXPECT_EQ(maxX > 5, cost > 0) << cost;
    }
}

// A chaser that is given its moving target every frame, against one that drops its path before
// each call and so plans from scratch every time: the kept path slid along the mesh must lead
// the same way (the frame-by-frame gap stays small and both end at the target).
struct ChaseCase {
    const char* name;
    Vector3 from;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    Vector3 (*target)(float seconds);
    // The widest distance in metres allowed between the two tracks in the same frame.
    float maxGap;
};

// Runs one chaser for 600 frames, ten seconds, and returns its position after each frame. Both
// variants get the same start and target times, so equal indices can be compared.
std::vector<Vector3> RunChase(const ChaseCase& c, bool planEveryCall) {
    std::vector<Vector3> track;
    GameObject* go = GameObject::Create("Chaser");
    go->transform()->SetPosition(c.from);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->SetSpeed(4);
    a->SetObstacleAvoidanceType(ObstacleAvoidanceType::NoObstacleAvoidance);
    for (int f = 0; f < 600; ++f) {
        // Dropping the path leaves SetDestination nothing to adapt, which forces a full plan in
        // each frame.
        if (planEveryCall) a->ResetPath();
        a->SetDestination(c.target(f / 60.0f));
        Runtime::Current().Frame(1.0 / 60);
        track.push_back(a->transform()->position());
    }
    // The chaser goes before the next run, which puts another one on the same starting point.
    Object::DestroyImmediate(go);
    return track;
}

TEST_F(NavMeshAgentTest, AChasedTargetSetEveryFrameIsFollowedAsFreshPlansWouldFollowIt) {
    ASSERT_TRUE(OpenFloor().Build());
    // In ten seconds the first target swings to x = 9 and back to -9, past both ends of the wall.
    // The second turns through about 4 radians. The third walks from x = 0 to 4 in two seconds and
    // then stays there.
    const ChaseCase cases[] = {
        // Along the far side of the wall and back: which end of the wall to take changes.
        {"along the wall", {0, 0, -8},
         [](float t) { return Vector3(9 * std::sin(t * 0.7f), 0, 2.5f); }, 0.2f},
        // Round and round the wall.
        {"round the wall", {-12, 0, 0},
         [](float t) { return Vector3(9 * std::cos(t * 0.4f), 0, 5 * std::sin(t * 0.4f)); }, 0.05f},
        // Standing still after a short walk.
        {"comes to rest", {-15, 0, -10},
         [](float t) { return Vector3(std::min(t, 2.0f) * 2, 0, 8); }, 0.05f},
    };
    for (const ChaseCase& c : cases) {
        const std::vector<Vector3> kept = RunChase(c, false);
        const std::vector<Vector3> fresh = RunChase(c, true);
        ASSERT_EQ(kept.size(), fresh.size());
        float gap = 0;
        // The largest gap over the whole run, so a short detour counts even if the tracks meet
        // again later.
        for (size_t i = 0; i < kept.size(); ++i) gap = std::max(gap, Vector3::Distance(kept[i], fresh[i]));
        EXPECT_LT(gap, c.maxGap) << c.name;
        EXPECT_LT(Vector3::Distance(kept.back(), fresh.back()), 0.05f) << c.name;
        // Two chasers that never moved would have a gap of zero and pass the checks above.
        EXPECT_GT(Vector3::Distance(kept.front(), kept.back()), 5.0f) << c.name;  // it did move
    }
}

TEST_F(NavMeshAgentTest, ATargetWalkingOutOfReachTurnsThePathPartialInTheSameCall) {
    ASSERT_TRUE(GapCourse().Build());
    NavMeshAgent* a = Agent({0, 0, -8});
    int partial = 0;
    for (int f = 0; f <= 200; ++f) {
        // The target goes from z = -6 to 4 in steps of 5 cm: it passes the near edge at f = 100
        // and reaches the far slab at f = 140.
        const Vector3 target(0, 0, -6 + f * 0.05f);  // across the gap to the far floor
        ASSERT_TRUE(a->SetDestination(target)) << f;
        NavMeshPath p;
        // A fresh plan from the same position is the reference. The frame runs only after the
        // comparison, so both start from the same place.
        ASSERT_TRUE(a->CalculatePath(target, p)) << f;
        ASSERT_EQ(a->pathStatus(), p.status()) << "frame " << f << " target z " << target.z;
        partial += p.status() == NavMeshPathStatus::PathPartial;
        Frames(1);
    }
    // Targets on the far slab alone make 61 calls (f = 140 to 200), so the run must really have
    // spent time out of reach.
    EXPECT_GT(partial, 50);
}

// Several agents on crossing routes, hashed frame by frame.
std::vector<Vector3> RunCrowd() {
    std::vector<Vector3> track;
    // An empty track stands for a failed build; the caller checks for it before comparing.
    if (!OpenFloor().Build()) return track;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
        GameObject* go = GameObject::Create("A" + std::to_string(i));
        // Starts run from x = -12 to 8 and targets from 12 to -8, so the order is reversed and the
        // routes cross around the wall. Different speeds keep the crowd from moving in step.
        go->transform()->SetPosition({-12.0f + 4 * i, 0, -10});
        auto* a = go->AddComponent<NavMeshAgent>();
        a->SetSpeed(3 + i * 0.5f);
        a->SetDestination({12.0f - 4 * i, 0, 10});
        agents.push_back(a);
    }
    for (int f = 0; f < 400; ++f) {
        Runtime::Current().Frame(1.0 / 60);
        // Six positions per frame in creation order: entry i belongs to agent i % 6 in frame i /
        // 6.
        for (auto* a : agents) track.push_back(a->transform()->position());
    }
    return track;
}

TEST_F(NavMeshAgentTest, TwoRunsAreIdentical) {
    const std::vector<Vector3> first = RunCrowd();
    std::vector<Vector3> second;
    {
        // The first crowd is still in the fixture's world, so the second run needs a Runtime of
        // its own to start from the same state.
        Runtime other;
        second = RunCrowd();
    }
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << i;
}

}  // namespace
}  // namespace vorn
