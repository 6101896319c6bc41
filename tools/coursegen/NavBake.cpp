/*
 * Loads each named scene in a runtime of its own, times the load, and saves the navigation mesh it
 * leaves behind as a file next to the scene. The old file is removed before the load, so the saved
 * mesh comes from this run. A scene that fails is skipped and turns the final result false, while
 * the remaining scenes are still baked.
 */
#include "tools/coursegen/NavBake.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/LayerMask.h"

namespace vorn::coursegen {

bool BakeScenes(const std::string& contentDir, const std::vector<std::string>& scenes,
                std::vector<BakeReport>* reports) {
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time from sharing a data directory.
    const fs::path data = fs::temp_directory_path() / ("vorn-coursegen-" + std::to_string(::getpid()));
    fs::create_directories(data);
    bool ok = true;
    NavMesh::SetExpectsBaked(nullptr);  // each bake starts without one, on purpose
    for (const std::string& name : scenes) {
        const std::string file = contentDir + "/scenes/" + name + ".navmesh";
        std::error_code ec;
        // The error_code overload doesn't throw, so a failed removal doesn't end the run.
        fs::remove(file, ec);  // a fresh build, never the old bake
        RuntimeOptions o;
        o.contentPath = contentDir;
        o.dataPath = data.string();
        Runtime rt(o);
        // Only what a scene load needs: the layer names (the game's start-up hooks stay out).
        if (!LayerMask::LoadSettings()) {
            ok = false;
            continue;
        }
        NavMesh::ClearBuildCache();
        const auto t0 = std::chrono::steady_clock::now();
        if (!SceneManager::LoadSceneNow(name) || !NavMesh::hasMesh()) {
            std::fprintf(stderr, "%s: the scene did not load or has no navigation mesh\n", name.c_str());
            ok = false;
            continue;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!NavMesh::SaveBaked(file)) {
            ok = false;
            continue;
        }
        const auto bytes = fs::file_size(file, ec);
        std::printf("%s: scene load with the navmesh build %.0f ms, %zu bytes baked\n", file.c_str(), ms,
                    static_cast<size_t>(bytes));
        if (reports) reports->push_back({name, ms, 0, static_cast<size_t>(bytes)});
    }
    // Each Runtime lived inside one loop pass, so none is left that could still use this
    // directory.
    fs::remove_all(data);
    return ok;
}

}  // namespace vorn::coursegen
