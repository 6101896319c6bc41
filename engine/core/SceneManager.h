// SceneManager: scenes by name from content/scenes/<name>.json.
//   SceneManager::LoadScene("M0");              // at the end of this frame (single mode)
//   auto op = SceneManager::LoadSceneAsync("M1"); // op->isDone() once it is active
// A single load destroys the objects of the loaded scenes and keeps the persistent ones.
// Bad content is logged (file and JSON path) and the current scene stays.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace vorn {

class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    bool succeeded() const { return succeeded_; }
    // While false, the scene is read but not activated (progress stays at 0.9).
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    bool done_ = false;
    bool succeeded_ = false;
    float progress_ = 0;
};

class SceneManager {
public:
    static void LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Loads at once (start-up and tests). Returns false, logging why, when the scene is bad.
    static bool LoadSceneNow(std::string_view name);
    static bool SceneExists(std::string_view name);
    static Scene* GetActiveScene();
    static StaticEvent<Scene*>& sceneLoaded();

    // Runs the queued loads (the frame loop calls it at the scene-switch point).
    static void ProcessQueue();
};

}  // namespace vorn
