#include "game/flow/Loading.h"

#include "engine/core/Core.h"
#include "engine/nav/NavMesh.h"
#include "framework/ui/UIManager.h"
#include "game/level/LevelValidator.h"
#include "game/ui/LoadingPanel.h"

namespace vorn {

namespace {
// Per runtime: the persistent managers exist once.
struct LoadingState {
    bool prefabsLoaded = false;
};

// Mode scenes carry their navigation mesh baked beside them (tools/coursegen); a load that
// has to build one says so.
const bool g_modesExpectBakedMeshes = (NavMesh::SetExpectsBaked(&LevelValidator::IsModeScene), true);
}  // namespace

bool Loading::IsGameStart() {
    const Scene* scene = SceneManager::GetActiveScene();
    return scene && scene->name() == kFirstScene;
}

void Loading::Init() { UIManager::ShowPanel<LoadingPanel>(0); }

void Loading::LoadPrefab() {
    LoadingState& state = Runtime::Current().Module<LoadingState>();
    if (state.prefabsLoaded) return;
    state.prefabsLoaded = true;
    for (const std::string& path : Resources::ListFolder("Loading")) {
        auto* prefab = dynamic_cast<GameObject*>(Resources::LoadObject(path));
        if (!prefab) {
            Log::Error("[Loading] \"" + path + "\" is not an object template");
            continue;
        }
        GameObject* made = Instantiate(prefab);
        made->SetName(prefab->name());
    }
}

// After the audio manager (below 500) and the service adapters (500-540), before API.Init
// (600): the managers the templates carry exist when the services start.
VORN_STARTUP_HOOK(AfterSceneLoad, 550, "Loading.Init", [] {
    if (Loading::IsGameStart()) Loading::Init();
})
VORN_STARTUP_HOOK(AfterSceneLoad, 560, "Loading.LoadPrefab", [] {
    if (Loading::IsGameStart()) Loading::LoadPrefab();
})

}  // namespace vorn
