// Mode scenes: a load of M0-M2 with the baked navigation mesh, against the bare JSON parse of
// the same scene file (the floor under any load), and the same load building the mesh from
// scratch (no bake, an empty build cache). Goal: the baked load under 30 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

namespace vorn {
namespace {

const char* const kModes[] = {"M0", "M1", "M2"};

std::string SceneText(const char* mode) {
    std::ifstream in(std::string(VORN_CONTENT_DIR) + "/scenes/" + mode + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BM_BareJsonParse(benchmark::State& state) {
    const std::string text = SceneText(kModes[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetLabel(kModes[state.range(0)]);
}

void BM_LoadWithBakedNavmesh(benchmark::State& state) {
    const char* mode = kModes[state.range(0)];
    RuntimeOptions o;
    o.contentPath = VORN_CONTENT_DIR;
    Runtime rt(o);
    // As in the game: the start-up hooks have made the persistent managers (the tick
    // scheduler every ticking behaviour registers with) before a mode loads.
    rt.Boot();
    LayerMask::LoadSettings();
    for (auto _ : state) {
        state.PauseTiming();
        NavMesh::Clear();  // as from the menu: no mesh of an earlier load
        NavMesh::ClearBuildCache();
        state.ResumeTiming();
        SceneManager::LoadSceneNow(mode);
        if (NavMesh::lastSource() != NavMesh::Source::Baked) state.SkipWithError("the bake was not used");
    }
    state.counters["objects"] = static_cast<double>(FindObjectsOfType<Transform>(true).size());
    state.SetLabel(mode);
}

// The Recast build a load without a bake runs, from the same collected geometry.
void BM_NavmeshBuildFromScratch(benchmark::State& state) {
    const char* mode = kModes[state.range(0)];
    RuntimeOptions o;
    o.contentPath = VORN_CONTENT_DIR;
    Runtime rt(o);
    LayerMask::LoadSettings();
    SceneManager::LoadSceneNow(mode);
    const NavMeshBuildSettings s = NavMeshBuildSettings::FromContent();
    std::vector<Vector3> v;
    std::vector<int> t;
    Physics::CollectStaticGeometry(LayerMask::GetMask("Ground"), v, t);
    for (auto _ : state) {
        NavMesh::ClearBuildCache();
        if (!NavMesh::BuildFromGeometry(v, t, s)) state.SkipWithError("no mesh");
    }
    state.SetLabel(std::string(mode) + ", " + std::to_string(t.size() / 3) + " triangles");
}

BENCHMARK(BM_BareJsonParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithBakedNavmesh)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavmeshBuildFromScratch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
