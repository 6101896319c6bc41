// Runtime: owns every object, scene and clock and runs the frame loop.
// One Runtime is current at a time; tests make one per case.
//
//   Runtime rt;                       // becomes current
//   rt.Boot("Sandbox");               // start-up hooks, first scene
//   rt.Frame(1.0 / 60);               // one frame
//
// Frame order:
//   time -> Input systems -> pending Starts -> fixed steps (FixedUpdate, FixedStep systems
//   such as physics and its messages, WaitForFixedUpdate resumes) -> Navigation systems ->
//   main-thread tasks -> [the first frame: Invokes made before it without delay] ->
//   Update (+ AfterUpdate systems: UI events, per-frame physics) ->
//   routines and Invokes -> Tweens -> Animators -> pending Starts -> LateUpdate (+ LateUpdate
//   systems: camera brain) -> deferred destroys -> Render -> end-of-frame routines -> scene switches.
// While suspended only the Platform, Input and Render systems run; clocks stand still.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/coro/Routine.h"
#include "engine/coro/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace vorn {

enum class FramePhase {
    Input,
    FixedStep,
    Navigation,
    AfterUpdate,
    Tweens,
    Animators,
    LateUpdate,
    Render,
    Platform,
    Count
};

struct RuntimeOptions {
    std::string contentPath;  // empty: the build's content folder
    std::string dataPath;     // empty: keep the current setting
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent();

    // Start-up: hooks before the first scene, the scene (if named), hooks after it.
    bool Boot(std::string_view firstScene = {});
    // One frame of `realDelta` seconds.
    void Frame(double realDelta);
    void RunFrames(int count, double realDelta);
    // Focus loss, pause and quit as a closing application delivers them, then everything
    // is destroyed (OnApplicationQuit -> OnDisable -> OnDestroy).
    void Shutdown();

    // Application notifications (behaviour hooks, static events, then the store commit).
    void NotifyFocus(bool hasFocus);
    void NotifyPause(bool paused);
    void NotifyQuit();
    // Run after every focus-loss, pause and quit listener (the settings store commits here).
    void AddCommitHook(std::function<void()> hook) { commitHooks_.push_back(std::move(hook)); }

    // Engine systems plug into the frame. Lower order runs first within a phase.
    int AddSystem(FramePhase phase, int order, std::function<void()> fn);
    void RemoveSystem(int id);

    // Per-runtime state of an engine module (physics world, tween manager, ...), made on first
    // use and destroyed after every object of this runtime, in reverse order of creation.
    template <class T>
    T& Module() {
        for (auto& m : modules_)
            if (m.first == &typeid(T)) return *static_cast<T*>(m.second.get());
        auto p = std::make_shared<T>();
        T& ref = *p;
        modules_.emplace_back(&typeid(T), std::move(p));
        return ref;
    }
    template <class T>
    T* FindModule() const {
        for (auto& m : modules_)
            if (m.first == &typeid(T)) return static_cast<T*>(m.second.get());
        return nullptr;
    }

    RoutineScheduler& routines() { return *routines_; }
    TaskScheduler& tasks() { return *tasks_; }

    // Scenes.
    Scene* activeScene() const { return activeScene_; }
    Scene* persistentScene() const { return persistentScene_; }
    Scene* templateScene() const { return templateScene_; }
    // The scene of objects made before the first scene load; they join that scene.
    Scene* bootstrapScene() const { return bootstrapScene_; }
    // Opaque per-runtime cache owned for Resources.
    std::shared_ptr<void> resourceCache;
    Scene* FindScene(std::string_view name) const;
    std::vector<Scene*> loadedScenes() const;
    const std::vector<std::unique_ptr<GameObject>>& allObjects() const { return objects_; }

    // Implementation interface for GameObject, Behaviour, SceneManager and the content builder.
    GameObject* NewGameObject(std::string name, Scene* scene, bool isTemplate);
    void RequestDestroy(Object* obj, float delay);
    void DestroyNow(Object* obj);
    void DestroyTemplate(GameObject* root);
    void MoveToPersistent(GameObject* root);
    Scene* CreateScene(std::string name);
    void UnloadScene(Scene* scene);
    void SetActiveScene(Scene* scene) { activeScene_ = scene; }
    // Runs Awake/OnEnable for what became active in the hierarchy under `go`.
    void ActivateHierarchy(GameObject* go);
    void DeactivateHierarchy(GameObject* go);
    void ComponentLive(Component* c, bool live);
    void AwakeComponent(Component* c);
    void QueueSceneSwitch(std::function<void()> step) { sceneSteps_.push_back(std::move(step)); }

    // Invoke-by-name bookkeeping for Script.
    void AddInvoke(Script* b, const MethodInfo* m, std::string name, float delay, float rate);
    void CancelInvokes(const Script* b, std::string_view name);  // empty name: all
    bool HasInvoke(const Script* b, std::string_view name) const;

    // Time state read by Time.
    struct Clock {
        double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
        double fixedTime = 0, realtime = 0;
        float fixedDeltaTime = 0.02f, timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
        float configuredFixedDeltaTime = 0.02f;  // the start value or Settings/Time.json's
        long frameCount = 0;
        bool inFixedStep = false;
    };
    Clock clock;
    bool suspended = false;
    bool focused = true;
    bool paused = false;
    bool quitRequested = false;
    int targetFrameRate = -1;

private:
    struct System {
        int id;
        int order;
        std::function<void()> fn;
        bool removed = false;
    };
    struct InvokeEntry {
        Ref<Script> owner;
        const Script* ownerKey;
        const MethodInfo* method;
        std::string name;
        double at;
        float rate;
        bool cancelled = false;
        bool beforeUpdate = false;  // made before the first frame with no delay
    };
    struct DestroyEntry {
        Ref<Object> target;
        double at;
    };
    class ClockAdapter;

    void RunSystems(FramePhase phase);
    void InsertSystem(FramePhase phase, System system);
    void RunPendingStarts();
    void RunFixedSteps();
    void RunInvokes(bool beforeUpdate = false);
    void FlushDestroys();
    void RunSceneSteps();
    template <class Fn>
    void ForEachLive(int list, Fn fn);
    void AddToLists(Script* b);
    void RemoveFromLists(Script* b);
    void CompactLists();
    void DestroyGameObject(GameObject* go);
    void DestroyRoots(Scene* scene);
    void DestroyComponent(Component* c);
    void ForgetBehaviour(Script* mb);
    void ReleaseGameObject(GameObject* go);
    void DeliverAppHook(uint32_t hook, bool value);
    void Commit();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistentScene_ = nullptr;
    Scene* templateScene_ = nullptr;
    Scene* bootstrapScene_ = nullptr;
    int nextSceneHandle_ = 1;

    std::array<std::vector<Script*>, 4> lists_;  // update, fixed, late, app events
    std::array<bool, 4> listDirty_{};
    std::vector<Ref<Script>> pendingStart_;
    std::vector<DestroyEntry> destroyQueue_;
    std::vector<InvokeEntry> invokes_;
    bool invokesBeforeUpdate_ = false;
    std::vector<std::function<void()>> sceneSteps_;
    std::vector<std::function<void()>> commitHooks_;
    std::array<std::vector<System>, static_cast<size_t>(FramePhase::Count)> systems_;
    std::vector<std::pair<FramePhase, System>> pendingSystems_;
    int systemDepth_ = 0;
    int nextSystemId_ = 1;

    std::vector<std::pair<const std::type_info*, std::shared_ptr<void>>> modules_;
    std::unique_ptr<ClockAdapter> clockAdapter_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TaskScheduler> tasks_;
    Runtime* previous_ = nullptr;
    bool shutDown_ = false;
    int destroyDepth_ = 0;
};

}  // namespace vorn
