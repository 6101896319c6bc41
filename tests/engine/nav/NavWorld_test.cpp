// The scene's mesh: built on load from static colliders on the walkable layers, with
// obstacles from the other layers and links authored in the scene.
#include "engine/nav/NavWorld.h"

#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshLink.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Boots small JSON scenes through the runtime and checks the navigation mesh that loading them
// leaves behind. The fixture names layer 8 "Ground" before a test body runs, because the scenes
// mark their floors by that name. The tests then ask NavMesh for sampled points and paths, read
// link count and mesh version from NavWorld, and step frames to watch an agent walk. They cover a
// full course with a crate and a gap, a scene with no floor, and one scene replacing another.
class NavWorldTest : public test::EngineTest {
protected:
    NavWorldTest() { content().Write("resources/Settings/Layers.json", R"({"layers": {"8": "Ground"}})"); }
};

// Two 20 x 10 m floors on "Ground" with a 2 m gap, a crate on "Default" on the near one, a
// link over the gap and an agent.
constexpr const char* kScene = R"({"objects": [
  {"name": "Near", "layer": "Ground", "position": [0, -0.5, -6],
   "components": [{"type": "BoxCollider", "size": [20, 1, 10]}]},
  {"name": "Far", "layer": "Ground", "position": [0, -0.5, 6],
   "components": [{"type": "BoxCollider", "size": [20, 1, 10]}]},
  {"name": "Crate", "position": [0, 1, -6],
   "components": [{"type": "BoxCollider", "size": [12, 2, 0.5]}]},
  {"name": "Zone", "layer": "Ground", "position": [-6, 0.5, 6],
   "components": [{"type": "BoxCollider", "size": [3, 1, 3], "isTrigger": true}]},
  {"name": "Jump", "position": [0, 0, 0],
   "components": [{"type": "NavMeshLink", "startPoint": [0, 0, -1.2], "endPoint": [0, 0, 1.2]}]},
  {"name": "Runner", "position": [0, 0, -9],
   "components": [{"type": "NavMeshAgent", "speed": 5, "stoppingDistance": 0.5, "autoTraverseOffMeshLink": false,
                   "obstacleAvoidanceType": "NoObstacleAvoidance", "avoidancePriority": 40}]}
]})";

TEST_F(NavWorldTest, SceneLoadBuildsTheMeshAndBindsItsAgents) {
    content().Write("scenes/Course.json", kScene);
    // Capturing starts before Boot, so an error logged while the mesh is being built counts in the
    // check further down.
    LogCapture cap;
    ASSERT_TRUE(rt().Boot("Course"));
    ASSERT_TRUE(NavMesh::hasMesh());
    EXPECT_EQ(NavWorld::Current().linkCount(), 1);
    EXPECT_EQ(NavWorld::Current().owner()->name(), "Course");
    auto* agent = GameObject::Find("Runner")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(cap.Contains(LogLevel::Error, "NavMesh"));
    EXPECT_EQ(agent->obstacleAvoidanceType(), ObstacleAvoidanceType::NoObstacleAvoidance);
    EXPECT_EQ(agent->avoidancePriority(), 40);
    EXPECT_FLOAT_EQ(agent->speed(), 5);

    // A copy binds where it is placed, with the same settings.
    GameObject* copy = Instantiate(agent->gameObject(), Vector3(5, 0, 8), Quaternion::identity);
    auto* copied = copy->GetComponent<NavMeshAgent>();
    EXPECT_TRUE(copied->isOnNavMesh());
    // The copy is placed on the far floor, which spans z 1 to 11, while the original stands at z =
    // -9. An x near 5 shows that it bound at its own place and not at the original's.
    EXPECT_NEAR(copied->nextPosition().x, 5, 0.05f);
    EXPECT_FLOAT_EQ(copied->stoppingDistance(), 0.5f);
    EXPECT_FALSE(copied->hasPath());
    Object::DestroyImmediate(copy);

    // The crate blocks; its top is not floor; the trigger zone is ignored.
    NavMeshHit hit;
    // The crate's top is at y = 2, exactly at the sampled point, and the floor lies 2 m below, out
    // of the 0.5 m reach. A hit here would mean that the crate's top had become walkable.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 2, -6}, hit, 0.5f, NavMesh::AllAreas));
    // The point is the middle of the 3 x 3 m trigger's footprint. Had the trigger cut a hole, the
    // nearest mesh would be about 1.5 m away, well past the 0.3 m reach.
    EXPECT_TRUE(NavMesh::SamplePosition({-6, 0, 6}, hit, 0.3f, NavMesh::AllAreas));
    NavMeshPath path;
    // The crate spans x -6 to 6 on a floor from -10 to 10, so the straight line along x = 0 is
    // blocked but both ends stay open. Going round one end needs corners besides start and goal.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -9}, {0, 0, -3}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(path.corners().size(), 2u);

    // Across the gap by the link, waiting on it for the game.
    ASSERT_TRUE(agent->SetDestination({0, 0, 9}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    // The frame limit makes a stuck agent fail the next assertion instead of hanging the run.
    for (int i = 0; i < 600 && !agent->isOnOffMeshLink(); ++i) Frames(1);
    ASSERT_TRUE(agent->isOnOffMeshLink());
    EXPECT_EQ(agent->navMeshOwner(), GameObject::Find("Jump")->GetComponent<NavMeshLink>());
    // The scene turns autoTraverseOffMeshLink off, so the agent stays on the link until this call
    // releases it.
    agent->CompleteOffMeshLink();
    for (int i = 0; i < 600 && agent->remainingDistance() > agent->stoppingDistance(); ++i) Frames(1);
    // The walk ends once 0.5 m or less remains, so the limit is the stopping distance plus 0.1 m.
    EXPECT_LE(Vector3::Distance(agent->transform()->position(), {0, 0, 9}), 0.6f);
}

TEST_F(NavWorldTest, ASceneWithoutGroundHasNoMesh) {
    content().Write("scenes/Empty.json",
                    R"({"objects": [{"name": "Runner", "components": [{"type": "NavMeshAgent"}]}]})");
    LogCapture cap;
    ASSERT_TRUE(rt().Boot("Empty"));
    EXPECT_FALSE(NavMesh::hasMesh());
    auto* agent = GameObject::Find("Runner")->GetComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    // With no path the status still reads PathComplete, so hasPath has to be asked as well before
    // the status means anything.
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    Frames(3);
}

TEST_F(NavWorldTest, ANewSceneReplacesTheMesh) {
    content().Write("scenes/Course.json", kScene);
    content().Write("scenes/Small.json", R"({"objects": [
      {"name": "Pad", "layer": "Ground", "position": [50, -0.5, 50],
       "components": [{"type": "BoxCollider", "size": [6, 1, 6]}]}]})");
    ASSERT_TRUE(rt().Boot("Course"));
    const uint32_t first = NavWorld::Current().meshVersion();
    SceneManager::LoadScene("Small");
    // A frame runs between the request and the checks, so the new scene need not be in place when
    // LoadScene returns.
    Frames(1);
    EXPECT_NE(NavWorld::Current().meshVersion(), first);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({50, 0, 50}, hit, 0.5f, NavMesh::AllAreas));
    // This is where the old scene's Runner stood, so a hit would mean that part of the first mesh
    // survived.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, -9}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(NavWorld::Current().linkCount(), 0);
}

}  // namespace
}  // namespace vorn
