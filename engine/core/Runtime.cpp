/*
 * Owns the engine's objects, scenes and clock, and drives them through a fixed order of phases
 * each frame. Components that become live join per-hook lists and wait for their Start; Frame then
 * runs starts, fixed steps, updates, invokes and late updates, and carries out queued destruction
 * before rendering. Hooks can call back into the runtime while it walks its own lists, so the
 * walks go by index, removed entries are nulled or flagged and erased later, and Refs are checked
 * again after user code has run. Runtimes nest: the constructor makes itself current and the
 * destructor restores the one before, so they must end in reverse order.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Startup.h"
#include "engine/prefs/PlayerPrefs.h"

#ifndef VORN_CONTENT_DIR
#define VORN_CONTENT_DIR "content"
#endif

namespace vorn {
namespace {

Runtime* g_current = nullptr;

// The frame's phases as the profiler shows them, in frame order.
const ProfileSection kProfFrame("Frame");
const ProfileSection kProfInput("Input");
const ProfileSection kProfPlatform("Platform");
const ProfileSection kProfStarts("Start");
const ProfileSection kProfFixed("Fixed steps");
const ProfileSection kProfFixedUpdate("FixedUpdate");
const ProfileSection kProfFixedSystems("Physics step");
const ProfileSection kProfNavigation("Navigation");
const ProfileSection kProfTasks("Tasks");
const ProfileSection kProfUpdate("Update");
const ProfileSection kProfAfterUpdate("UI events");
const ProfileSection kProfRoutines("Routines");
const ProfileSection kProfTweens("Tweens");
const ProfileSection kProfAnimators("Animators");
const ProfileSection kProfLateUpdate("LateUpdate");
const ProfileSection kProfLateSystems("Camera");
const ProfileSection kProfDestroys("Destroy");
const ProfileSection kProfRender("Render");
const ProfileSection kProfEndOfFrame("End of frame");
const ProfileSection kProfSceneSteps("Scene loads");

// These values index lists_ and each script's listIndex_, and the want array in AddToLists follows
// the same order.
enum List { kUpdateList = 0, kFixedList = 1, kLateList = 2, kAppList = 3 };

// A script's exception must not take the frame down: log it and go on, as players expect.
template <class Fn>
void Guarded(const Component* c, const char* hook, Fn&& fn) {
    // Only exceptions derived from std::exception stop here; others pass on to the caller.
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in ") + (c ? c->type().name : std::string("?")) + "." + hook + ": " + e.what());
    }
}

}  // namespace

// Reads through a reference, so the routines see the clock as Frame moves it. It must not outlive
// its runtime.
class Runtime::ClockAdapter final : public RoutineClock {
public:
    explicit ClockAdapter(const Runtime& r) : r_(r) {}
    double ScaledTime() const override { return r_.clock.time; }
    double UnscaledTime() const override { return r_.clock.unscaledTime; }
    long FrameCount() const override { return r_.clock.frameCount; }

private:
    const Runtime& r_;
};

Runtime::Runtime(RuntimeOptions options) {
    previous_ = g_current;
    g_current = this;
    clock.fixedDeltaTime = clock.configuredFixedDeltaTime = options.fixedDeltaTime;
    clock.maximumDeltaTime = options.maximumDeltaTime;
    Application::SetContentPath(options.contentPath.empty() ? std::string(VORN_CONTENT_DIR) : options.contentPath);
    if (!options.dataPath.empty()) Application::SetPersistentDataPath(options.dataPath);

    clockAdapter_ = std::make_unique<ClockAdapter>(*this);
    routines_ = std::make_unique<RoutineScheduler>(*clockAdapter_);
    tasks_ = std::make_unique<TaskScheduler>();
    TaskScheduler::SetCurrent(tasks_.get());

    persistentScene_ = CreateScene("DontDestroyOnLoad");
    persistentScene_->persistent_ = true;
    templateScene_ = CreateScene("(templates)");
    // Not being loaded keeps the templates out of loadedScenes and FindScene, which is why the
    // destructor handles this scene separately.
    templateScene_->loaded_ = false;
    activeScene_ = bootstrapScene_ = CreateScene("Untitled");
    for (auto& l : lists_) l.reserve(1024);
}

Runtime::~Runtime() {
    // Everything goes through its disable and destroy hooks, as at quit.
    ++destroyDepth_;
    for (Scene* s : loadedScenes()) DestroyRoots(s);
    DestroyRoots(templateScene_);
    --destroyDepth_;
    // Resources go only after the destroy hooks above, which may still use them. Modules are then
    // removed from the back.
    resourceCache.reset();
    while (!modules_.empty()) modules_.pop_back();
    invokes_.clear();
    pendingStart_.clear();
    destroyQueue_.clear();
    routines_.reset();
    // The global pointer is cleared before its scheduler is freed, but only if it still points to
    // this runtime's own.
    if (TaskScheduler::Current() == tasks_.get()) TaskScheduler::SetCurrent(nullptr);
    tasks_.reset();
    objects_.clear();
    // Restored last, so the hooks and destructors above can still call Current().
    g_current = previous_;
}

// Ends the process when no runtime exists; code that can do without one uses TryCurrent and checks
// for null.
Runtime& Runtime::Current() {
    if (!g_current) {
        Log::Error("no engine runtime exists");
        std::terminate();
    }
    return *g_current;
}

Runtime* Runtime::TryCurrent() { return g_current; }

// ---- start-up and the frame --------------------------------------------------------------

bool Runtime::Boot(std::string_view firstScene) {
    for (const StartupHook* h : StartupHooks::InOrder(StartupPhase::BeforeSceneLoad)) {
        try {
            h->fn();
        } catch (const std::exception& e) {
            Log::Error("start-up hook " + h->name + " failed: " + e.what());
        }
    }
    // Only a failed scene load makes Boot fail, and the AfterSceneLoad hooks are then skipped. A
    // hook that throws is logged and the next one runs.
    if (!firstScene.empty() && !SceneManager::LoadSceneNow(firstScene)) return false;
    for (const StartupHook* h : StartupHooks::InOrder(StartupPhase::AfterSceneLoad)) {
        try {
            h->fn();
        } catch (const std::exception& e) {
            Log::Error("start-up hook " + h->name + " failed: " + e.what());
        }
    }
    return true;
}

void Runtime::Frame(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    clock.realtime += realDelta;
    // While suspended only realtime advances. Game time and the frame count stand still, so
    // resuming brings no jump, yet input, platform and render systems keep running.
    if (suspended) {
        RunSystems(FramePhase::Input);
        RunSystems(FramePhase::Platform);
        RunSystems(FramePhase::Render);
        return;
    }
    ++clock.frameCount;
    clock.unscaledDeltaTime = realDelta;
    clock.unscaledTime += realDelta;
    // The cap applies to scaled time only. With a real delta of 1, a maximum of 0.25 and a time
    // scale of 0.5, deltaTime is 0.125 while unscaledDeltaTime stays 1.
    const double capped = std::min<double>(realDelta, clock.maximumDeltaTime);
    clock.deltaTime = capped * clock.timeScale;
    clock.time += clock.deltaTime;

    {
        ProfileScope frame(kProfFrame);
        { ProfileScope s(kProfInput); RunSystems(FramePhase::Input); }
        { ProfileScope s(kProfPlatform); RunSystems(FramePhase::Platform); }
        { ProfileScope s(kProfStarts); RunPendingStarts(); }
        { ProfileScope s(kProfFixed); RunFixedSteps(); }
        { ProfileScope s(kProfNavigation); RunSystems(FramePhase::Navigation); }
        {
            ProfileScope s(kProfTasks);
            // Tasks follow unscaled time, so they go on at a time scale of zero.
            tasks_->Tick(clock.unscaledTime);
            if (invokesBeforeUpdate_) RunInvokes(true);
        }
        {
            ProfileScope s(kProfUpdate);
            ForEachLive(kUpdateList, [](Script* b) { Guarded(b, "Update", [b] { b->Update(); }); });
        }
        { ProfileScope s(kProfAfterUpdate); RunSystems(FramePhase::AfterUpdate); }
        {
            ProfileScope s(kProfRoutines);
            routines_->Tick(RoutineSlot::Update);
            RunInvokes();
        }
        { ProfileScope s(kProfTweens); RunSystems(FramePhase::Tweens); }
        { ProfileScope s(kProfAnimators); RunSystems(FramePhase::Animators); }
        {
            ProfileScope s(kProfLateUpdate);
            // A second pass, so behaviours enabled during Update or a routine get their Start
            // before this frame's LateUpdate.
            RunPendingStarts();
            ForEachLive(kLateList, [](Script* b) { Guarded(b, "LateUpdate", [b] { b->LateUpdate(); }); });
        }
        { ProfileScope s(kProfLateSystems); RunSystems(FramePhase::LateUpdate); }
        { ProfileScope s(kProfDestroys); FlushDestroys(); }
        { ProfileScope s(kProfRender); RunSystems(FramePhase::Render); }
        { ProfileScope s(kProfEndOfFrame); routines_->Tick(RoutineSlot::EndOfFrame); }
        { ProfileScope s(kProfSceneSteps); RunSceneSteps(); }
        // Entries change position here, so this waits until the frame's list walks are over.
        CompactLists();
    }
}

void Runtime::RunFrames(int count, double realDelta) {
    // A quit request lets the current frame finish and stops the next one.
    for (int i = 0; i < count && !quitRequested; ++i) Frame(realDelta);
}

void Runtime::RunFixedSteps() {
    const double step = clock.fixedDeltaTime;
    // A step of zero or less would never let the loop below catch up.
    if (step <= 0) return;
    // The step is a float and the clocks are doubles: a tolerance of a ten-thousandth of a step
    // keeps equal frame and step lengths from skipping a step on rounding alone.
    while (clock.fixedTime + step <= clock.time + step * 1e-4) {
        // One frame may run several steps or none. From zero, with a step of 0.02 and time at
        // 0.05, steps run at 0.02 and 0.04, and the rest waits for a later frame.
        clock.fixedTime += step;
        clock.inFixedStep = true;
        {
            ProfileScope s(kProfFixedUpdate);
            ForEachLive(kFixedList, [](Script* b) { Guarded(b, "FixedUpdate", [b] { b->FixedUpdate(); }); });
        }
        { ProfileScope s(kProfFixedSystems); RunSystems(FramePhase::FixedStep); }
        // Fixed routines resume after both the scripts' FixedUpdate and the fixed-step systems.
        routines_->Tick(RoutineSlot::FixedUpdate);
        clock.inFixedStep = false;
    }
}

// Visits the started, live scripts of one list. The slot is read again by index each time because
// a hook may add scripts and move the vector's storage, or remove one and leave a null in its
// slot.
template <class Fn>
void Runtime::ForEachLive(int list, Fn fn) {
    auto& v = lists_[list];
    const size_t n = v.size();  // behaviours enabled during the pass wait for their Start
    for (size_t i = 0; i < n; ++i) {
        Script* b = v[i];
        if (b && b->started_ && b->isLive()) fn(b);
    }
}

void Runtime::RunPendingStarts() {
    // Starts may enable more behaviours; those start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Script* b = pendingStart_[i].get();
        if (!b) continue;
        // Cleared before the checks, so a behaviour that was disabled while waiting can be queued
        // again by ComponentLive when it is next enabled.
        b->startQueued_ = false;
        if (b->started_ || !b->isLive()) continue;
        // Set before the call, so a Start that throws or toggles its own behaviour is not run
        // twice. Scripts without a Start hook are marked too, since ForEachLive skips those not
        // started.
        b->started_ = true;
        if (b->type().engineHooks & kHookStart) Guarded(b, "Start", [b] { b->Start(); });
    }
    pendingStart_.clear();
}

void Runtime::RunSystems(FramePhase phase) {
    auto& list = systems_[static_cast<size_t>(phase)];
    // Systems may run further passes from inside a pass. Only the outermost one, when the depth is
    // back at zero, changes the vectors.
    ++systemDepth_;
    // Systems added during a pass join after it, so the vector never moves under a running one.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].removed) continue;
        try {
            list[i].fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("engine system failed: ") + e.what());
        }
    }
    if (--systemDepth_ == 0) {
        for (auto& l : systems_) std::erase_if(l, [](const System& s) { return s.removed; });
        for (auto& [p, sys] : pendingSystems_) InsertSystem(p, std::move(sys));
        pendingSystems_.clear();
    }
}

void Runtime::InsertSystem(FramePhase phase, System system) {
    auto& list = systems_[static_cast<size_t>(phase)];
    // upper_bound places a new system after those of equal order, so ties run in the order they
    // were inserted: adding a 10 to 0, 10, 20 puts it between 10 and 20.
    auto at = std::upper_bound(list.begin(), list.end(), system.order,
                               [](int o, const System& s) { return o < s.order; });
    list.insert(at, std::move(system));
}

int Runtime::AddSystem(FramePhase phase, int order, std::function<void()> fn) {
    const int id = nextSystemId_++;
    System s{id, order, std::move(fn), false};
    // A running pass of any phase delays the insertion. The id is valid at once, as RemoveSystem
    // searches the pending systems too.
    if (systemDepth_ > 0)
        pendingSystems_.emplace_back(phase, std::move(s));
    else
        InsertSystem(phase, std::move(s));
    return id;
}

// During a pass the system is only flagged, because it may be removing itself and erasing it would
// destroy the function being run. An unknown id does nothing.
void Runtime::RemoveSystem(int id) {
    for (auto& [p, s] : pendingSystems_)
        if (s.id == id) s.removed = true;
    for (auto& list : systems_)
        for (auto& s : list)
            if (s.id == id) s.removed = true;
    if (systemDepth_ == 0)
        for (auto& l : systems_) std::erase_if(l, [](const System& s) { return s.removed; });
}

// ---- behaviour lists -----------------------------------------------------------------------

void Runtime::AddToLists(Script* b) {
    const uint32_t hooks = b->type().engineHooks;
    const bool want[4] = {(hooks & kHookUpdate) != 0, (hooks & kHookFixedUpdate) != 0, (hooks & kHookLateUpdate) != 0,
                          (hooks & (kHookAppFocus | kHookAppPause | kHookAppQuit)) != 0};
    for (int k = 0; k < 4; ++k) {
        // An index of zero or more means the script is already in that list, so it is not entered
        // twice.
        if (!want[k] || b->listIndex_[k] >= 0) continue;
        b->listIndex_[k] = static_cast<int>(lists_[k].size());
        lists_[k].push_back(b);
    }
}

void Runtime::RemoveFromLists(Script* b) {
    for (int k = 0; k < 4; ++k) {
        int& idx = b->listIndex_[k];
        if (idx < 0) continue;
        // The slot is nulled, not erased, so a walk in progress and the other scripts' indices
        // stay correct until CompactLists.
        lists_[k][idx] = nullptr;
        idx = -1;
        listDirty_[k] = true;
    }
}

// Closes the gaps without changing the order and rewrites the stored indices, which
// RemoveFromLists depends on: A, null, B becomes A, B, and B's index goes from 2 to 1.
void Runtime::CompactLists() {
    for (int k = 0; k < 4; ++k) {
        if (!listDirty_[k]) continue;
        auto& v = lists_[k];
        size_t w = 0;
        for (size_t r = 0; r < v.size(); ++r) {
            if (!v[r]) continue;
            v[r]->listIndex_[k] = static_cast<int>(w);
            v[w++] = v[r];
        }
        v.resize(w);
        listDirty_[k] = false;
    }
}

// ---- lifecycle ------------------------------------------------------------------------------

void Runtime::AwakeComponent(Component* c) {
    if (c->awakeCalled_) return;
    // Set before the hook, so an Awake that activates its own object again does not run a second
    // time.
    c->awakeCalled_ = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
}

void Runtime::ComponentLive(Component* c, bool live) {
    // Repeated calls with the same state do nothing, which keeps OnEnable and OnDisable in
    // alternation.
    if (c->live_ == live) return;
    c->live_ = live;
    auto* mb = dynamic_cast<Script*>(c);
    if (live) {
        if (mb) {
            AddToLists(mb);
            // A behaviour that has had its Start only rejoins the lists when enabled again.
            if (!mb->started_ && !mb->startQueued_) {
                mb->startQueued_ = true;
                pendingStart_.emplace_back(mb);
            }
        }
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
    } else {
        // Off the lists before OnDisable runs, so a pass under way does not call it again.
        if (mb) RemoveFromLists(mb);
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }
}

// Only Behaviours have an enabled switch; other components are live whenever their object is
// active.
static bool ComponentWantsLive(const Component* c) {
    auto* b = dynamic_cast<const Behaviour*>(c);
    return !b || b->enabled();
}

// Each component gets Awake and then OnEnable before the next one is touched, and children follow
// after all of their parent's components. Templates are never activated. The parent's own state is
// not looked at here.
void Runtime::ActivateHierarchy(GameObject* go) {
    if (go->template_ || go->activeInHierarchy_ || !go->activeSelf_) return;
    go->activeInHierarchy_ = true;
    Ref<GameObject> guard(go);
    // An Awake may deactivate or destroy its object: the guard is read before anything else.
    for (size_t i = 0; guard && go->activeInHierarchy_ && i < go->components_.size(); ++i) {
        // Awake may also remove components, so slot i must still hold this same one before it is
        // made live.
        Component* c = go->components_[i].get();
        AwakeComponent(c);
        if (guard && go->activeInHierarchy_ && i < go->components_.size() && go->components_[i].get() == c &&
            ComponentWantsLive(c))
            ComponentLive(c, true);
    }
    for (size_t i = 0; guard && go->activeInHierarchy_ && i < go->transform_->children_.size(); ++i)
        ActivateHierarchy(go->transform_->children_[i]->gameObject());
}

void Runtime::DeactivateHierarchy(GameObject* go) {
    if (!go->activeInHierarchy_) return;
    // Cleared before the hooks, so a nested call for the same object returns at once.
    go->activeInHierarchy_ = false;
    Ref<GameObject> guard(go);  // a disable hook may destroy its own object
    for (size_t i = 0; guard && i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        // OnDisable may destroy the component, so this Ref tells whether the pointer can still be
        // used below.
        Ref<Component> alive(c);
        if (c->live_) ComponentLive(c, false);
        // Deactivation stops routines, also those of disabled behaviours. Routines are keyed by
        // the Script pointer that started them.
        if (alive)
            if (auto* mb = dynamic_cast<Script*>(c)) routines_->StopAll(mb);
    }
    for (size_t i = 0; guard && i < go->transform_->children_.size(); ++i)
        DeactivateHierarchy(go->transform_->children_[i]->gameObject());
}

// ---- objects and destruction ----------------------------------------------------------------

GameObject* Runtime::NewGameObject(std::string name, Scene* scene, bool isTemplate) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    raw->template_ = isTemplate;
    // Without a scene the object goes to the active one, so one of the two must exist.
    raw->scene_ = scene ? scene : activeScene_;
    // The object's own slot in objects_, which lets ReleaseGameObject find it without a search.
    raw->runtimeIndex_ = objects_.size();
    objects_.push_back(std::move(go));
    raw->scene_->AddRoot(raw);
    return raw;
}

void Runtime::RequestDestroy(Object* obj, float delay) {
    if (!obj) return;
    // The mark is set at once, but the object lives on until FlushDestroys. The delay counts in
    // scaled time, and a negative one counts as zero.
    obj->destroyRequested_ = true;
    destroyQueue_.push_back({Ref<Object>(obj), clock.time + std::max(0.0f, delay)});
}

void Runtime::FlushDestroys() {
    // Destroy hooks may request more destruction; due entries go in this same flush.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (destroyQueue_[i].at > clock.time) continue;
        Object* o = destroyQueue_[i].target.get();
        // A null target marks the entry as done for the erase below. It is cleared before the call
        // because destroy hooks may grow the queue and move its entries.
        destroyQueue_[i].target = nullptr;
        if (o) DestroyNow(o);
    }
    std::erase_if(destroyQueue_, [](const DestroyEntry& e) { return !e.target; });
}

void Runtime::DestroyNow(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyGameObject(go);
    } else if (auto* t = dynamic_cast<Transform*>(obj)) {
        Log::Error("cannot destroy the Transform of '" + t->name() + "'; destroy the game object instead");
        // The request is refused, so the mark set by RequestDestroy is taken back.
        t->destroyRequested_ = false;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponent(c);
    } else {
        Log::Warning("assets are not destroyed; they live as long as the resources cache");
    }
}

void Runtime::DestroyGameObject(GameObject* go) {
    if (go->destroying_) return;
    Ref<GameObject> guard(go);
    // Mark the whole subtree first so hooks that destroy parts of it again do nothing.
    std::vector<GameObject*> subtree;
    auto collect = [&](auto& self, GameObject* g) -> void {
        g->destroying_ = true;
        subtree.push_back(g);
        for (Transform* ch : g->transform_->children_) self(self, ch->gameObject());
    };
    collect(collect, go);
    // Held weakly, parents before children, because a hook can free parts of the subtree while it
    // is being walked.
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());

    // The whole subtree is disabled before the first OnDestroy runs.
    if (go->activeInHierarchy_) DeactivateHierarchy(go);
    for (auto& r : refs) {
        GameObject* g = r.get();
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            // OnDestroy pairs with Awake: an object that was never activated, or a template, gets
            // neither.
            if (c->awakeCalled_ && !g->template_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
            if (auto* mb = dynamic_cast<Script*>(c)) ForgetBehaviour(mb);
        }
    }
    if (!guard) return;
    go->transform_->Detach();
    ReleaseGameObject(go);
    // Parts of the subtree that a hook moved out still go: their hooks have run.
    for (auto& r : refs)
        if (GameObject* g = r.get()) {
            g->transform_->Detach();
            ReleaseGameObject(g);
        }
}

void Runtime::ReleaseGameObject(GameObject* go) {
    // A copy, since the original list is cleared before the children are released one by one.
    auto children = go->transform_->children_;
    go->transform_->children_.clear();
    for (Transform* ch : children) {
        ch->parent_ = nullptr;
        ReleaseGameObject(ch->gameObject());
    }
    const size_t idx = go->runtimeIndex_;
    // The last object fills the gap, so removal takes constant time: with five objects, freeing
    // slot 1 moves slot 4 there and updates its index. The freed object is held in owned until
    // objects_ is consistent again, as its destructor runs after that.
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    if (idx + 1 != objects_.size()) {
        objects_[idx] = std::move(objects_.back());
        objects_[idx]->runtimeIndex_ = idx;
    }
    objects_.pop_back();
    owned.reset();
}

// A destroyed behaviour leaves no routine, pending call or list entry behind.
void Runtime::ForgetBehaviour(Script* mb) {
    routines_->StopAll(mb);
    // An empty name cancels every invoke of this script.
    CancelInvokes(mb, {});
    RemoveFromLists(mb);
}

void Runtime::DestroyComponent(Component* c) {
    if (c->destroying_) return;
    // Stops a second pass when a hook destroys the same component again.
    c->destroying_ = true;
    GameObject* go = c->gameObject_;
    if (c->live_) ComponentLive(c, false);
    if (c->awakeCalled_ && !go->template_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (auto* mb = dynamic_cast<Script*>(c)) ForgetBehaviour(mb);
    // Last, because the hooks and clean-up above still need the component in place.
    go->RemoveComponent(c);
}

// Takes effect at once, without waiting in the destroy queue.
void Runtime::DestroyTemplate(GameObject* root) { DestroyGameObject(root); }

void Runtime::MoveToPersistent(GameObject* root) {
    if (root->transform_->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + root->name_ + "' has a parent");
        return;
    }
    if (root->scene_ == persistentScene_ || root->template_) return;
    root->scene_->RemoveRoot(root);
    persistentScene_->AddRoot(root);
    // Only the root is in a scene's root list, but each descendant stores its scene and must be
    // updated too.
    auto setScene = [&](auto& self, GameObject* g) -> void {
        g->scene_ = persistentScene_;
        for (Transform* ch : g->transform_->children_) self(self, ch->gameObject());
    };
    setScene(setScene, root);
}

// ---- scenes ---------------------------------------------------------------------------------

Scene* Runtime::CreateScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->handle_ = nextSceneHandle_++;
    s->loaded_ = true;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return raw;
}

void Runtime::UnloadScene(Scene* scene) {
    if (!scene || scene == persistentScene_ || scene == templateScene_) return;
    // Destroy hooks may make new objects in this scene: go again until it is empty.
    for (int pass = 0; pass < 8 && scene->rootCount() > 0; ++pass) DestroyRoots(scene);
    // Eight passes bound the work when a hook makes a new object each time; what remains is moved
    // instead of destroyed.
    if (scene->rootCount() > 0) {
        Log::Error("scene '" + scene->name_ + "' keeps making objects while it unloads; moving them to the active one");
        // Iterates over a copy, since RemoveRoot changes the scene's own list.
        for (GameObject* go : std::vector<GameObject*>(scene->Roots())) {
            scene->RemoveRoot(go);
            Scene* target = activeScene_ && activeScene_ != scene ? activeScene_ : persistentScene_;
            target->AddRoot(go);
            go->scene_ = target;
        }
    }
    if (bootstrapScene_ == scene) bootstrapScene_ = nullptr;
    scene->loaded_ = false;
    // No scene is active from here until another is set.
    if (activeScene_ == scene) activeScene_ = nullptr;
    // Frees the scene, so pointers to it are invalid after this.
    std::erase_if(scenes_, [scene](const auto& p) { return p.get() == scene; });
}

Scene* Runtime::FindScene(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->loaded_ && s->name_ == name) return s.get();
    return nullptr;
}

std::vector<Scene*> Runtime::loadedScenes() const {
    std::vector<Scene*> out;
    // Includes the persistent scene and leaves out the templates.
    for (const auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
    return out;
}

void Runtime::RunSceneSteps() {
    if (sceneSteps_.empty()) return;
    // Taken out before running, so a step queued by another step waits for the next frame.
    auto steps = std::move(sceneSteps_);
    sceneSteps_.clear();
    for (auto& s : steps) s();
}

// ---- invokes --------------------------------------------------------------------------------

void Runtime::AddInvoke(Script* b, const MethodInfo* m, std::string name, float delay, float rate) {
    // The Ref tells whether the owner still exists; the raw pointer beside it serves only as a key
    // for comparing.
    InvokeEntry e{Ref<Script>(b), b, m, std::move(name), clock.time + std::max(0.0f, delay), rate};
    // A call without delay made before the first frame (in an Awake at load) runs on that
    // frame before Update, as the reference engine does; any other one after Update.
    if (clock.frameCount == 0 && delay <= 0 && rate <= 0) e.beforeUpdate = invokesBeforeUpdate_ = true;
    invokes_.push_back(std::move(e));
}

void Runtime::CancelInvokes(const Script* b, std::string_view name) {
    // Only flagged, since an invoked method may cancel calls while RunInvokes is walking the list.
    for (auto& e : invokes_)
        if (e.ownerKey == b && (name.empty() || e.name == name)) e.cancelled = true;
}

bool Runtime::HasInvoke(const Script* b, std::string_view name) const {
    for (const auto& e : invokes_)
        if (!e.cancelled && e.ownerKey == b && (name.empty() || e.name == name)) return true;
    return false;
}

void Runtime::RunInvokes(bool beforeUpdate) {
    if (beforeUpdate) invokesBeforeUpdate_ = false;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled || invokes_[i].at > clock.time) continue;
        if (beforeUpdate && !invokes_[i].beforeUpdate) continue;
        Script* owner = invokes_[i].owner.get();
        if (!owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        // The next time counts from the due time, not from now, so repeats do not drift: due at
        // 1.0 with a rate of 0.5, the next is at 1.5 even if this one ran at 1.02. An entry runs
        // at most once per pass.
        if (invokes_[i].rate > 0)
            invokes_[i].at += invokes_[i].rate;
        else
            invokes_[i].cancelled = true;
        // Copied out, and the entry updated beforehand, because the method may add invokes and
        // move the vector's storage.
        const MethodInfo* m = invokes_[i].method;
        Guarded(owner, m->name.c_str(), [&] { m->invoke(owner, Value{}); });
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---- application notifications --------------------------------------------------------------

void Runtime::DeliverAppHook(uint32_t hook, bool value) {
    auto& v = lists_[kAppList];
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        Script* b = v[i];
        // Unlike ForEachLive, this does not ask whether Start has run, so a live script can be
        // notified before its Start.
        if (!b || !b->isLive() || !(b->type().engineHooks & hook)) continue;
        if (hook == kHookAppFocus) Guarded(b, "OnApplicationFocus", [&] { b->OnApplicationFocus(value); });
        if (hook == kHookAppPause) Guarded(b, "OnApplicationPause", [&] { b->OnApplicationPause(value); });
        if (hook == kHookAppQuit) Guarded(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
    }
}

// The settings store commits after every listener ran, since listeners write their records
// inside these notifications.
void Runtime::Commit() {
    for (auto& h : commitHooks_) h();
    PlayerPrefs::Save();
}

void Runtime::NotifyFocus(bool hasFocus) {
    // Set before delivery, so hooks and listeners that read the flag see the new state. Scripts
    // hear first, then event listeners, and losing focus commits last.
    focused = hasFocus;
    DeliverAppHook(kHookAppFocus, hasFocus);
    Application::focusChanged().Invoke(hasFocus);
    if (!hasFocus) Commit();
}

void Runtime::NotifyPause(bool isPaused) {
    paused = isPaused;
    DeliverAppHook(kHookAppPause, isPaused);
    Application::pauseChanged().Invoke(isPaused);
    if (isPaused) Commit();
}

void Runtime::NotifyQuit() {
    DeliverAppHook(kHookAppQuit, true);
    Application::quitting().Invoke();
    Commit();
}

void Runtime::Shutdown() {
    // Later calls do nothing, so quit hooks are not delivered twice by this route.
    if (shutDown_) return;
    shutDown_ = true;
    // Focus loss is reported before quitting, but only if the application still had focus.
    if (focused) NotifyFocus(false);
    NotifyQuit();
    ++destroyDepth_;
    // Scenes go only after the quit hooks, which still find their objects. Templates stay until
    // the destructor.
    for (Scene* s : loadedScenes()) DestroyRoots(s);
    --destroyDepth_;
}

// Hooks of one root may destroy others: hold them weakly.
void Runtime::DestroyRoots(Scene* scene) {
    const auto& live = scene->Roots();
    // Destroying a root also changes the scene's list, so the loop walks this copy.
    std::vector<Ref<GameObject>> roots(live.begin(), live.end());
    for (auto& r : roots)
        if (GameObject* go = r.get()) DestroyGameObject(go);
}

}  // namespace vorn
