// Baked meshes: a scene load uses the mesh saved beside the scene while the geometry and
// settings it came from are unchanged, and builds (saying so) when the file is stale or broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/NavWorldImpl.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// An L of floor on "Ground" with a wall across it and a link over a gap.
constexpr const char* kBakeScene = R"({"objects": [
  {"name": "A", "layer": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [8, 1, 20]}]},
  {"name": "B", "layer": "Ground", "position": [10, -0.5, 8], "components": [{"type": "BoxCollider", "size": [12, 1, 4]}]},
  {"name": "C", "layer": "Ground", "position": [0, -0.5, 14], "components": [{"type": "BoxCollider", "size": [8, 1, 6]}]},
  {"name": "Wall", "position": [1, 1, 0], "components": [{"type": "BoxCollider", "size": [6, 2, 0.5]}]},
  {"name": "Jump", "components": [{"type": "NavMeshLink", "startPoint": [0, 0, 9.5], "endPoint": [0, 0, 11.5]}]}
]})";

class NavBakeTest : public test::EngineTest {
protected:
    NavBakeTest() {
        content().Write("resources/Settings/Layers.json", R"({"layers": {"8": "Ground"}})");
        content().Write("scenes/Yard.json", kBakeScene);
        NavMesh::ClearBuildCache();
        NavMesh::SetExpectsBaked([](std::string_view s) { return s == "Yard"; });
    }
    ~NavBakeTest() override { NavMesh::SetExpectsBaked(nullptr); }
    void SetUp() override { ASSERT_TRUE(rt().Boot()); }
    std::string BakedFile() const { return content().path() + "/scenes/Yard.navmesh"; }
    // Corners of a path round the wall and over the link.
    static std::vector<Vector3> Path() {
        NavMeshPath p;
        EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -8}, {0, 0, 15}, NavMesh::AllAreas, p));
        EXPECT_EQ(p.status(), NavMeshPathStatus::PathComplete);
        return p.corners();
    }
};

TEST_F(NavBakeTest, ALoadUsesTheBakedMeshUntilTheGeometryChanges) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
    EXPECT_EQ(NavMesh::lastSource(), NavMesh::Source::Built);
    const auto built = Path();
    ASSERT_TRUE(NavMesh::SaveBaked(BakedFile()));

    NavMesh::ClearBuildCache();
    LogCapture cap;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
    EXPECT_EQ(NavMesh::lastSource(), NavMesh::Source::Baked);
    EXPECT_TRUE(cap.Lines().empty());
    EXPECT_EQ(NavWorld::Current().linkCount(), 1);  // links join the baked mesh as they do a built one
    const auto baked = Path();
    ASSERT_EQ(baked.size(), built.size());
    for (size_t i = 0; i < baked.size(); ++i) EXPECT_LT(Vector3::Distance(baked[i], built[i]), 1e-4f);

    // The wall moves: the bake no longer fits.
    std::string moved = kBakeScene;
    moved.replace(moved.find("[1, 1, 0]"), 9, "[-1, 1, 0]");
    content().Write("scenes/Yard.json", moved);
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
    EXPECT_EQ(NavMesh::lastSource(), NavMesh::Source::Built);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Yard.navmesh is stale"));
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "built Yard's mesh"));
}

TEST_F(NavBakeTest, AMissingOrBrokenBakeIsBuiltWithALogLine) {
    LogCapture cap;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Yard has no baked mesh"));
    ASSERT_TRUE(NavMesh::SaveBaked(BakedFile()));
    std::ifstream in(BakedFile(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // A cut file and one with a polygon's vertex index out of range: both refused, never read.
    std::string badIndex = bytes;
    {
        dtMeshHeader h;
        std::memcpy(&h, &bytes[20], sizeof h);
        const auto a4 = [](size_t n) { return (n + 3) & ~size_t(3); };
        const size_t firstPoly = 20 + a4(sizeof(dtMeshHeader)) + a4(12 * static_cast<size_t>(h.vertCount));
        badIndex[firstPoly + 4] = badIndex[firstPoly + 5] = char(0x7f);  // its first vertex index
    }
    const std::string cases[] = {bytes.substr(0, bytes.size() / 2), badIndex};
    for (const std::string& bad : cases) {
        std::ofstream(BakedFile(), std::ios::binary | std::ios::trunc) << bad;
        cap.Clear();
        NavMesh::ClearBuildCache();
        ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
        EXPECT_EQ(NavMesh::lastSource(), NavMesh::Source::Built);
        EXPECT_TRUE(NavMesh::hasMesh());
        EXPECT_TRUE(cap.Contains(LogLevel::Warning, "building it"));
    }
}

// The polygon mesh read back from a bake gives Detour the very same tile.
TEST_F(NavBakeTest, TheTileReadBackIsTheOneSaved) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Yard"));
    const NavWorldImpl& w = NavWorld::Current().impl();
    unsigned char* a = nullptr;
    int na = 0;
    ASSERT_TRUE(NavTileData(*w.poly, w.settings, nullptr, &a, &na));
    auto back = NavPolyFromTile(a, na, w.settings);
    ASSERT_NE(back, nullptr);
    unsigned char* b = nullptr;
    int nb = 0;
    ASSERT_TRUE(NavTileData(*back, w.settings, nullptr, &b, &nb));
    EXPECT_EQ(na, nb);
    EXPECT_EQ(std::memcmp(a, b, std::min(na, nb)), 0);
    dtFree(a);
    dtFree(b);
}

}  // namespace
}  // namespace vorn
