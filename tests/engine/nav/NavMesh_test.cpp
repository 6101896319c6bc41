// Navigation mesh: builds, paths around obstacles, unreachable islands, sampling, rays,
// settings from content.
#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavWorld.h"
#include "support/EngineFixture.h"
#include "tests/engine/nav/NavTestGeometry.h"

namespace vorn {
namespace {

using test::NavGeometry;

// Builds navigation meshes from small triangle soups and checks what the static NavMesh queries
// answer about paths, sampled points and rays. The mesh is shared state behind those calls, so a
// test builds it first and then asks, and one test relies on starting with none. Queries return a
// bool and fill an out parameter; both are checked, since a partial path also returns true.
// Further tests feed in broken geometry and JSON settings and look for the reason in the log.
class NavMeshTest : public test::EngineTest {};

// A 20 x 20 floor with a wall across its middle, and a separate island far away.
NavGeometry WallAndIsland() {
    // The wall leaves 5 m free at each end, so there is a way round. The island starts 20 m beyond
    // the floor's edge and nothing joins the two.
    NavGeometry g;
    g.Floor(-10, -10, 10, 10, 0);
    g.Box({-5, 0, -0.25f}, {5, 2, 0.25f}, /*walkable=*/false);
    g.Floor(30, -5, 40, 5, 0);
    return g;
}

// True when the 2D segment a-b passes through the rectangle [x0,x1] x [z0,z1].
bool SegmentCrosses(const Vector3& a, const Vector3& b, float x0, float z0, float x1, float z1) {
    // Tests 201 evenly spaced points instead of solving for the crossing. On a 10 m segment they
    // are 5 cm apart, fine enough for a wall half a metre thick. Height is ignored, and a point
    // exactly on the border counts as outside.
    for (int i = 0; i <= 200; ++i) {
        const Vector3 p = Vector3::LerpUnclamped(a, b, i / 200.0f);
        if (p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1) return true;
    }
    return false;
}

TEST_F(NavMeshTest, PathAroundAWallIsCompleteAndAvoidsIt) {
    ASSERT_TRUE(WallAndIsland().Build());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    const auto& c = path.corners();
    ASSERT_GE(c.size(), 3u);  // it has to turn round an end of the wall
    EXPECT_NEAR(c.front().z, -5, 0.05f);
    EXPECT_NEAR(c.back().z, 5, 0.05f);
    for (size_t i = 1; i < c.size(); ++i)
        EXPECT_FALSE(SegmentCrosses(c[i - 1], c[i], -5, -0.25f, 5, 0.25f)) << i;
    float length = 0;
    for (size_t i = 1; i < c.size(); ++i) length += Vector3::Distance(c[i - 1], c[i]);
    EXPECT_GT(length, 10.0f);  // longer than the straight 10 m through the wall
}

TEST_F(NavMeshTest, UnreachableAndUnmappedTargets) {
    ASSERT_TRUE(WallAndIsland().Build());
    NavMeshPath path;
    // The island is on the mesh but not connected: a partial path to the nearest point.
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {35, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners().empty());
    // The path must end on the starting floor, whose edge is at x = 10.
    EXPECT_LT(path.corners().back().x, 10.0f);
    // Far from any mesh: no path at all.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -5}, {100, 0, 100}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
    EXPECT_FALSE(NavMesh::CalculatePath({100, 0, 100}, {0, 0, -5}, NavMesh::AllAreas, path));
    // No area allowed: nothing maps.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, 0, path));
}

TEST_F(NavMeshTest, EndPointsAboveTheFloorSnapToIt) {
    ASSERT_TRUE(WallAndIsland().Build());
    NavMeshPath path;
    // At x = -8 the way passes the wall, which ends at x = -5, so only the raised target is being
    // tested.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, -5}, {-8, 1.8f, 5}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners().back().y, 0, 0.1f);
}

TEST_F(NavMeshTest, SamplePositionWithinRange) {
    ASSERT_TRUE(WallAndIsland().Build());
    struct Case {
        Vector3 p;
        float maxDistance;
        bool found;
    };
    // Height counts towards the distance: 1.5 m up is missed with a range of 1 and found with 2. A
    // range of 0 finds nothing, even for a point on the floor.
    const Case cases[] = {
        {{2, 0.8f, -5}, 1.0f, true},                               // above the floor
        {{2, 1.5f, -5}, 1.0f, false},                              // too high
        {{2, 1.5f, -5}, 2.0f, true},  {{9.9f, 0, 0}, 1.0f, true},  // beside the eroded edge
        {{11.0f, 0, 0}, 1.0f, false}, {{20, 0, 0}, 1.0f, false},  {{2, 0, -5}, 0.0f, false},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.p, hit, c.maxDistance, NavMesh::AllAreas), c.found)
            << c.p.x << "," << c.p.y << " within " << c.maxDistance;
        // The flag in the result must agree with the return value, also after a miss.
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            EXPECT_LE(hit.distance, c.maxDistance);
            EXPECT_NEAR(hit.position.y, 0, 0.1f);
            EXPECT_EQ(hit.normal, Vector3::zero);
            EXPECT_EQ(hit.mask, 1);
        }
    }
}

TEST_F(NavMeshTest, RaycastStopsAtTheWall) {
    ASSERT_TRUE(WallAndIsland().Build());
    NavMeshHit hit;
    // True means that something blocked the ray, false that it reached its end.
    EXPECT_TRUE(NavMesh::Raycast({0, 0, -5}, {0, 0, 5}, hit, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    // The ray stops at the edge of the mesh, which lies somewhat in front of the wall's face at z
    // = -0.25.
    EXPECT_LT(hit.position.z, -0.25f);
    EXPECT_GT(hit.position.z, -1.5f);
    EXPECT_FALSE(NavMesh::Raycast({-8, 0, -5}, {-8, 0, -2}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavMeshTest, NoMeshMeansNoAnswers) {
    EXPECT_FALSE(NavMesh::hasMesh());
    NavMeshPath path;
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5, NavMesh::AllAreas));
    ASSERT_TRUE(WallAndIsland().Build());
    EXPECT_TRUE(NavMesh::hasMesh());
    // Clearing must bring back the state the test began with.
    NavMesh::Clear();
    EXPECT_FALSE(NavMesh::hasMesh());
}

TEST_F(NavMeshTest, BadGeometryIsRefusedWithAReason) {
    LogCapture cap;
    NavMeshBuildSettings s;
    const std::vector<Vector3> v{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // The capture is not cleared between cases, which works because each one looks for a different
    // message.
    EXPECT_FALSE(NavMesh::BuildFromGeometry(v, {0, 1}, s));
    EXPECT_TRUE(cap.Contains("multiple of 3"));
    // Three vertices allow indices 0 to 2, so 7 points past the end.
    EXPECT_FALSE(NavMesh::BuildFromGeometry(v, {0, 1, 7}, s));
    EXPECT_TRUE(cap.Contains("out of range"));
    EXPECT_FALSE(NavMesh::BuildFromGeometry({{0, 0, 0}, {0, NAN, 1}, {1, 0, 0}}, {0, 1, 2}, s));
    EXPECT_TRUE(cap.Contains("not finite"));
    // Only a wall: nothing to walk on.
    EXPECT_FALSE(NavMesh::BuildFromGeometry({{0, 0, 0}, {0, 3, 0}, {3, 0, 0}}, {0, 1, 2}, s));
    EXPECT_TRUE(cap.Contains("no walkable"));
    // None of the refused builds may leave a mesh behind.
    EXPECT_FALSE(NavMesh::hasMesh());
}

TEST_F(NavMeshTest, EitherWindingIsFloor) {
    NavGeometry g;
    g.Floor(-5, -5, 5, 5, 0);
    // Swapping two corners of each triangle turns its winding round while the surface stays the
    // same.
    for (size_t i = 0; i < g.triangles.size(); i += 3) std::swap(g.triangles[i + 1], g.triangles[i + 2]);
    ASSERT_TRUE(g.Build());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, SlopeSettingDecidesARamp) {
    // A 10 m ramp rising 7 m (35 degrees) between two floors.
    for (float slope : {30.0f, 45.0f}) {
        NavGeometry g;
        g.Floor(-5, -10, 5, 0, 0);
        // Marked walkable like the floors, so the slope limit alone decides: atan(7 / 10) is about
        // 35 degrees, above the limit of 30 and below that of 45.
        g.Quad({-5, 0, 0}, {5, 0, 0}, {5, 7, 10}, {-5, 7, 10}, true);
        g.Floor(-5, 10, 5, 20, 7);
        g.settings.agentSlope = slope;
        ASSERT_TRUE(g.Build());
        NavMeshPath path;
        NavMesh::CalculatePath({0, 0, -5}, {0, 7, 15}, NavMesh::AllAreas, path);
        EXPECT_EQ(path.status(),
                  slope > 35 ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial)
            << slope;
    }
}

TEST_F(NavMeshTest, CachedAndFreshBuildsAgree) {
    const NavGeometry g = WallAndIsland();
    std::vector<std::vector<Vector3>> runs;
    // Three builds of the same input: one after clearing the cache, one that may reuse it, and one
    // after clearing it again. All must give exactly the same corners.
    for (bool fresh : {true, false, true}) {
        if (fresh) NavMesh::ClearBuildCache();
        ASSERT_TRUE(g.Build());
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
        runs.push_back(path.corners());
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
    // Other settings are another build.
    NavGeometry wide = g;
    // A wider agent has to turn farther from the wall. Equal corners would mean the cache had
    // returned the mesh of the narrower one.
    wide.settings.agentRadius = 1.0f;
    ASSERT_TRUE(wide.Build());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, NavMesh::AllAreas, path));
    EXPECT_NE(path.corners(), runs[0]);
}

TEST(NavMeshSettings, ReadsContentAndRejectsBadValues) {
    NavMeshBuildSettings s;
    EXPECT_TRUE(
        s.ReadJson(R"({"agentRadius": 0.4, "cellSize": 0.3, "walkableLayers": ["Ground", "Bridge"]})", "f"));
    EXPECT_FLOAT_EQ(s.agentRadius, 0.4f);
    EXPECT_FLOAT_EQ(s.cellSize, 0.3f);
    EXPECT_EQ(s.walkableLayers, (std::vector<std::string>{"Ground", "Bridge"}));
    // A key the text does not mention keeps its default.
    EXPECT_FLOAT_EQ(s.agentHeight, 2.0f);

    // In order: not an object, wrong type, a size of zero, a layer that is no string, an unknown
    // key and text that breaks off.
    const char* bad[] = {"[1]",
                         "{\"agentRadius\": \"big\"}",
                         "{\"cellSize\": 0}",
                         "{\"walkableLayers\": [1]}",
                         "{\"agentRaduis\": 1}",
                         "{"};
    for (const char* text : bad) {
        LogCapture cap;
        // Each text works on a copy that holds 0.4 and 0.3, so a half-applied read would show in
        // the checks below.
        NavMeshBuildSettings t = s;
        EXPECT_FALSE(t.ReadJson(text, "Settings/Navigation.json")) << text;
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "Settings/Navigation.json")) << text;
        EXPECT_FLOAT_EQ(t.agentRadius, 0.4f);  // unchanged
        EXPECT_FLOAT_EQ(t.cellSize, 0.3f);
    }
}

TEST_F(NavMeshTest, SettingsComeFromContent) {
    content().Write("resources/Settings/Navigation.json", R"({"agentRadius": 0.3, "agentHeight": 1.8})");
    const NavMeshBuildSettings s = NavMeshBuildSettings::FromContent();
    EXPECT_FLOAT_EQ(s.agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(s.agentHeight, 1.8f);
    // The file names no layers, so the default list remains.
    EXPECT_EQ(s.walkableLayers, std::vector<std::string>{"Ground"});
}

}  // namespace
}  // namespace vorn
