#include "engine/core/SceneManager.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/ContentBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vorn {
namespace {

std::string ScenePath(std::string_view name) {
    return Application::contentPath() + "/scenes/" + std::string(name) + ".json";
}

bool ValidName(std::string_view name) {
    // Scene names are plain names: no path can leave the scenes folder.
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool ReadDocument(const std::string& file, Json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(file + ": cannot open the scene file");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        out = Json::parse(ss.str());
    } catch (const Json::exception& e) {
        // Parse errors, and numbers too large for a double (1e400), which the library reports
        // as out of range.
        Log::Error(file + ": malformed JSON: " + e.what());
        return false;
    }
    return true;
}

}  // namespace

bool SceneManager::SceneExists(std::string_view name) {
    return ValidName(name) && std::filesystem::exists(ScenePath(name));
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    if (!ValidName(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: not a scene name");
        return false;
    }
    Runtime& rt = Runtime::Current();
    const std::string file = ScenePath(name);
    Json doc;
    if (!ReadDocument(file, doc)) return false;

    Scene* scene = rt.CreateScene(std::string(name));
    scene->loaded_ = false;
    std::vector<GameObject*> roots;
    try {
        roots = ContentBuilder::BuildScene(doc, file, scene);
    } catch (const ContentError& e) {
        Log::Error(e.what());
        rt.UnloadScene(scene);
        return false;
    }

    // Objects made before the first scene (start-up hooks) join it instead of dying with the
    // bootstrap scene.
    for (Scene* old : rt.loadedScenes()) {
        if (old == scene || old->isPersistent()) continue;
        if (old == rt.bootstrapScene()) {
            for (GameObject* go : std::vector<GameObject*>(old->Roots())) {
                old->RemoveRoot(go);
                scene->Roots().insert(scene->Roots().begin(), go);
                go->scene_ = scene;
                std::vector<Transform*> stack(go->transform()->children().begin(), go->transform()->children().end());
                while (!stack.empty()) {
                    Transform* t = stack.back();
                    stack.pop_back();
                    t->gameObject()->scene_ = scene;
                    stack.insert(stack.end(), t->children().begin(), t->children().end());
                }
            }
        }
        rt.UnloadScene(old);
    }
    scene->loaded_ = true;
    rt.SetActiveScene(scene);
    for (GameObject* r : roots) ContentBuilder::SetTemplate(r, false);
    // An Awake may load another scene right here: hold the roots weakly and look again after.
    std::vector<Ref<GameObject>> live(roots.begin(), roots.end());
    const int handle = scene->handle();
    for (auto& r : live)
        if (GameObject* g = r.get()) rt.ActivateHierarchy(g);
    Scene* still = nullptr;
    for (Scene* s : rt.loadedScenes())
        if (s->handle() == handle) still = s;
    if (still) sceneLoaded().Invoke(still);
    return true;
}

namespace {
// Scene operations of one runtime in request order. An async load that may not activate yet
// holds every operation behind it, as the reference engine's queue does.
struct SceneQueue {
    struct Op {
        std::string name;
        std::shared_ptr<AsyncOperation> async;
        bool read = false;
    };
    std::deque<Op> ops;
    bool scheduled = false;
};

SceneQueue& Queue() { return Runtime::Current().Module<SceneQueue>(); }

void Schedule() {
    SceneQueue& q = Queue();
    if (q.scheduled) return;
    q.scheduled = true;
    Runtime::Current().QueueSceneSwitch([] { SceneManager::ProcessQueue(); });
}
}  // namespace

void SceneManager::ProcessQueue() {
    SceneQueue& q = Queue();
    q.scheduled = false;
    while (!q.ops.empty()) {
        SceneQueue::Op& op = q.ops.front();
        if (!op.async) {
            const std::string name = op.name;
            q.ops.pop_front();
            LoadSceneNow(name);
            continue;
        }
        if (!op.read) {  // read in the frame of the request, activated in a later one
            op.read = true;
            op.async->progress_ = 0.9f;
            break;
        }
        if (!op.async->allowSceneActivation) break;
        const std::shared_ptr<AsyncOperation> done = op.async;
        const std::string name = op.name;
        q.ops.pop_front();
        done->succeeded_ = LoadSceneNow(name);
        done->progress_ = 1.0f;
        done->done_ = true;
    }
    if (!q.ops.empty()) Schedule();
}

void SceneManager::LoadScene(std::string_view name) {
    Queue().ops.push_back({std::string(name), nullptr});
    Schedule();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    Queue().ops.push_back({std::string(name), op});
    Schedule();
    return op;
}

Scene* SceneManager::GetActiveScene() { return Runtime::Current().activeScene(); }

StaticEvent<Scene*>& SceneManager::sceneLoaded() {
    static StaticEvent<Scene*> e;
    return e;
}

}  // namespace vorn
