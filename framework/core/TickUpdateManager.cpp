#include "framework/core/TickUpdateManager.h"

#include <algorithm>

namespace vorn {
namespace {

Ref<TickUpdateManager>& Stored() {
    static Ref<TickUpdateManager> instance;
    return instance;
}

// Count and array are re-read at every step: an object registered during the pass is called
// later in it, and a removal at or before the current index shifts the rest down by one.
template <void (TickBehaviour::*Op)()>
void Dispatch(const std::vector<TickBehaviour*>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        TickBehaviour* b = list[i];
        // Enabled and on an active object: a behaviour listed from its creation hook while
        // disabled stays listed when its object goes inactive, and may be enabled there.
        if (b && b->isActiveAndEnabled()) (b->*Op)();
    }
}

void Append(std::vector<TickBehaviour*>& list, TickBehaviour* b) { list.push_back(b); }

bool RemoveFrom(std::vector<TickBehaviour*>& list, TickBehaviour* b) {
    auto it = std::find(list.begin(), list.end(), b);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

void TickUpdateManager::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("SlowUpdateTime", &TickUpdateManager::SlowUpdateTime);
}

void TickUpdateManager::Init() {
    GameObject* go = GameObject::Create("TickUpdateManager");
    DontDestroyOnLoad(go);
    Stored() = go->AddComponent<TickUpdateManager>();
}

TickUpdateManager* TickUpdateManager::Instance() {
    if (!Stored()) {
        if (!Runtime::TryCurrent()) return nullptr;
        Stored() = FindObjectOfType<TickUpdateManager>(true);
    }
    return Stored().get();
}

void TickUpdateManager::AddItem(TickBehaviour* behaviour) {
    if (TickUpdateManager* m = Instance()) m->AddItemToArray(behaviour);
}

void TickUpdateManager::RemoveSpecificItem(TickBehaviour* behaviour) {
    if (TickUpdateManager* m = Instance()) m->RemoveSpecificItemFromArray(behaviour);
}

void TickUpdateManager::RemoveSpecificItemAndDestroyIt(TickBehaviour* behaviour) {
    if (!behaviour) return;
    RemoveSpecificItem(behaviour);
    Object::Destroy(behaviour->gameObject());
}

Event<bool>& TickUpdateManager::OnPause() {
    static Event<bool> e;
    return e;
}

Event<>& TickUpdateManager::OnQuit() {
    static Event<> e;
    return e;
}

CoroutineHandle TickUpdateManager::RunRoutine(Routine routine) {
    TickUpdateManager* m = Instance();
    if (!m) {
        Log::Error("[VORN] no tick scheduler to run the routine on");
        return {};
    }
    return m->StartCoroutine(std::move(routine));
}

void TickUpdateManager::AddItemToArray(TickBehaviour* behaviour) {
    const uint32_t flags = behaviour->type().userFlags;
    if (!(flags & kTickTypeRegistered)) {
        Log::Error("tick scheduler: type " + behaviour->type().name +
                   " was never registered (VORN_COMPONENT), so its ticks are unknown");
        return;
    }
    // Order of the lookups: update, fixed, slow, late.
    if (flags & kTickUpdate) Append(regularArray, behaviour);
    if (flags & kTickFixedUpdate) Append(fixedArray, behaviour);
    if (flags & kTickSlowUpdate) Append(slowArray, behaviour);
    if (flags & kTickLateUpdate) Append(lateArray, behaviour);
}

void TickUpdateManager::RemoveSpecificItemFromArray(TickBehaviour* behaviour) {
    RemoveFrom(regularArray, behaviour);
    RemoveFrom(fixedArray, behaviour);
    RemoveFrom(slowArray, behaviour);
    RemoveFrom(lateArray, behaviour);
}

void TickUpdateManager::Update() {
    if (!Initializate) return;
    SlowUpdate();
    Dispatch<&TickBehaviour::OnUpdate>(regularArray);
}

void TickUpdateManager::SlowUpdate() {
    if (slowArray.empty()) return;
    const float now = Time::time();
    if (now - lastSlowCall < SlowUpdateTime) return;
    lastSlowCall = now;
    Dispatch<&TickBehaviour::OnSlowUpdate>(slowArray);
}

void TickUpdateManager::FixedUpdate() {
    if (Initializate) Dispatch<&TickBehaviour::OnFixedUpdate>(fixedArray);
}

void TickUpdateManager::LateUpdate() {
    if (Initializate) Dispatch<&TickBehaviour::OnLateUpdate>(lateArray);
}

void TickUpdateManager::OnApplicationPause(bool paused) { OnPause().Invoke(paused); }

void TickUpdateManager::OnApplicationQuit() { OnQuit().Invoke(); }

void TickUpdateManager::OnDestroy() {
    regularArray.clear();
    fixedArray.clear();
    lateArray.clear();
    slowArray.clear();
}

VORN_COMPONENT(TickUpdateManager)
VORN_STARTUP_HOOK(BeforeSceneLoad, 10, "TickUpdateManager", [] { TickUpdateManager::Init(); })

}  // namespace vorn
