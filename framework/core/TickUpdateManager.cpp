#include "framework/core/TickUpdateManager.h"

#include <algorithm>

namespace vorn {
namespace {

Ref<TickUpdateManager>& StoredManager() {
    static Ref<TickUpdateManager> instance;
    return instance;
}

// Managers alive in any runtime, so finding one without a stored instance costs no scan of
// every object (teardown unregisters thousands of objects after the manager is gone).
std::vector<TickUpdateManager*>& LiveManagers() {
    static std::vector<TickUpdateManager*> managers;
    return managers;
}

enum Kind { kRegular = 0, kFixed = 1, kSlow = 2, kLate = 3 };

}  // namespace

// ---- TickList ------------------------------------------------------------------------------

TickBehaviour* TickList::operator[](int i) const {
    if (holes_ == 0) return items_[static_cast<size_t>(i)];
    for (TickBehaviour* b : items_)
        if (b && i-- == 0) return b;
    return nullptr;
}

std::vector<TickBehaviour*> TickList::entries() const {
    std::vector<TickBehaviour*> out;
    out.reserve(items_.size() - holes_);
    for (TickBehaviour* b : items_)
        if (b) out.push_back(b);
    return out;
}

void TickList::Add(TickBehaviour* b, int kind) {
    b->tickSlot_[kind] = static_cast<int>(items_.size());
    items_.push_back(b);
}

void TickList::Remove(TickBehaviour* b, int kind) {
    int& slot = b->tickSlot_[kind];
    if (slot < 0) return;  // in no list of this kind
    size_t at = static_cast<size_t>(slot);
    if (at >= items_.size() || items_[at] != b) {
        // The slot names another manager's list (listed twice by hand, or a cleared list):
        // look it up the slow way.
        auto it = std::find(items_.begin(), items_.end(), b);
        if (it == items_.end()) return;
        at = static_cast<size_t>(it - items_.begin());
    } else {
        slot = -1;
    }
    items_[at] = nullptr;
    ++holes_;
    if (depth_ > 0) {
        // Packed, the later entries would shift down one: the next live one takes the
        // current index and is passed over.
        if (at <= cursor_)
            do ++cursor_;
            while (cursor_ < items_.size() && !items_[cursor_]);
    } else if (holes_ * 2 > items_.size()) {
        Pack(kind);
    }
}

void TickList::Clear(int kind) {
    for (TickBehaviour* b : items_)
        if (b) b->tickSlot_[kind] = -1;
    items_.clear();
    holes_ = 0;
}

void TickList::Pack(int kind) {
    if (holes_ == 0 || depth_ > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
        TickBehaviour* b = items_[r];
        if (!b) continue;
        b->tickSlot_[kind] = static_cast<int>(w);
        items_[w++] = b;
    }
    items_.resize(w);
    holes_ = 0;
}

// Count and entries are re-read at every step: an object registered during the pass is called
// later in it; a removal is handled by Remove (above).
template <void (TickBehaviour::*Op)()>
void TickList::Dispatch(int kind) {
    Pack(kind);
    const size_t outer = cursor_;
    ++depth_;
    for (cursor_ = 0; cursor_ < items_.size(); ++cursor_) {
        // The objects lie all over the heap: fetch a later one's header (its table pointer and
        // live flag) while this one runs.
        if (cursor_ + 8 < items_.size()) {
            const char* ahead = reinterpret_cast<const char*>(items_[cursor_ + 8]);
            if (ahead) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 63);  // the live flag may sit on the next line
            }
        }
        TickBehaviour* b = items_[cursor_];
        // Enabled and on an active object: a behaviour listed from its creation hook while
        // disabled stays listed when its object goes inactive, and may be enabled there.
        if (b && b->isActiveAndEnabled()) (b->*Op)();
    }
    --depth_;
    cursor_ = outer;
}

// ---- TickUpdateManager ---------------------------------------------------------------------

TickUpdateManager::TickUpdateManager() : runtime_(Runtime::TryCurrent()) { LiveManagers().push_back(this); }

TickUpdateManager::~TickUpdateManager() { std::erase(LiveManagers(), this); }

void TickUpdateManager::Reflect(Reflector& r) {
    Script::Reflect(r);
    r.Field("SlowUpdateTime", &TickUpdateManager::SlowUpdateTime);
}

void TickUpdateManager::Init() {
    GameObject* go = GameObject::Create("TickUpdateManager");
    KeepAcrossLoads(go);
    StoredManager() = go->AddComponent<TickUpdateManager>();
}

TickUpdateManager* TickUpdateManager::Instance() {
    if (!StoredManager()) {
        Runtime* rt = Runtime::TryCurrent();
        if (!rt) return nullptr;
        for (TickUpdateManager* m : LiveManagers())
            if (m->runtime_ == rt && m->gameObject() && !m->gameObject()->isTemplate()) {
                StoredManager() = m;
                break;
            }
    }
    return StoredManager().get();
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
    if (flags & kTickUpdate) regularArray.Add(behaviour, kRegular);
    if (flags & kTickFixedUpdate) fixedArray.Add(behaviour, kFixed);
    if (flags & kTickSlowUpdate) slowArray.Add(behaviour, kSlow);
    if (flags & kTickLateUpdate) lateArray.Add(behaviour, kLate);
}

void TickUpdateManager::RemoveSpecificItemFromArray(TickBehaviour* behaviour) {
    regularArray.Remove(behaviour, kRegular);
    fixedArray.Remove(behaviour, kFixed);
    slowArray.Remove(behaviour, kSlow);
    lateArray.Remove(behaviour, kLate);
}

void TickUpdateManager::Update() {
    if (!Initializate) return;
    SlowUpdate();
    regularArray.Dispatch<&TickBehaviour::OnUpdate>(kRegular);
}

void TickUpdateManager::SlowUpdate() {
    if (slowArray.empty()) return;
    const float now = Time::time();
    if (now - lastSlowCall < SlowUpdateTime) return;
    lastSlowCall = now;
    slowArray.Dispatch<&TickBehaviour::OnSlowUpdate>(kSlow);
}

void TickUpdateManager::FixedUpdate() {
    if (Initializate) fixedArray.Dispatch<&TickBehaviour::OnFixedUpdate>(kFixed);
}

void TickUpdateManager::LateUpdate() {
    if (Initializate) lateArray.Dispatch<&TickBehaviour::OnLateUpdate>(kLate);
}

void TickUpdateManager::OnApplicationPause(bool paused) { OnPause().Invoke(paused); }

void TickUpdateManager::OnApplicationQuit() { OnQuit().Invoke(); }

void TickUpdateManager::OnDestroy() {
    regularArray.Clear(kRegular);
    fixedArray.Clear(kFixed);
    slowArray.Clear(kSlow);
    lateArray.Clear(kLate);
}

VORN_COMPONENT(TickUpdateManager)
VORN_STARTUP_HOOK(BeforeSceneLoad, 10, "TickUpdateManager", [] { TickUpdateManager::Init(); })

}  // namespace vorn
