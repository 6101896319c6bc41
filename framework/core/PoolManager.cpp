/*
 * Keeps one queue of idle objects and one list of handed-out objects per tag, and moves objects
 * between them. Awake builds both from the configured pools; GetFromPool takes from the queue, or
 * clones the prefab when the queue is empty and growth is allowed, and ReturnToPool accepts only
 * objects on the handed-out list of that tag. A PoolEffect closes the loop by itself: being handed
 * out starts a timer that returns it under the tag derived from its object name.
 */
#include "framework/core/PoolManager.h"

#include <algorithm>

namespace vorn {
namespace {
Ref<PoolManager>& StoredPool() {
    static Ref<PoolManager> instance;
    return instance;
}
}  // namespace

void PoolManager::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("isDebug", &PoolManager::isDebug);
    r.Field("pools", &PoolManager::pools);
}

// A manager created here starts with an empty pools list, so every tag is unknown until pools is
// filled and CreatePools is called.
PoolManager* PoolManager::Instance() {
    if (!StoredPool()) {
        GameObject* go = GameObject::Create("ObjectPooler");
        go->AddComponent<PoolManager>();  // its creation hook stores it
    }
    return StoredPool().get();
}

void PoolManager::Awake() {
    TickBehaviour::Awake();
    // Stored before CreatePools, so that a clone asking for Instance() while it is being made gets
    // this manager and not a second one.
    StoredPool() = this;
    KeepAcrossLoads(gameObject());
    CreatePools();
}

void PoolManager::OnDestroy() {
    TickBehaviour::OnDestroy();
    // A newer manager may have taken the slot in its own Awake; it must stay stored.
    if (StoredPool().get() == this) StoredPool() = nullptr;
}

void PoolManager::Debug(const std::string& line) const {
    if (isDebug) Log::Info(line);
}

// The first entry with the tag wins, so its expansion settings apply even if a later entry repeats
// the tag.
const Pool* PoolManager::FindPool(const std::string& tag) const {
    for (const Pool& p : pools)
        if (p.tag == tag) return &p;
    return nullptr;
}

void PoolManager::CreatePools() {
    parents.clear();
    poolDictionary.clear();
    activeObjects.clear();
    for (const Pool& p : pools) {
        GameObject* holder = GameObject::Create(p.tag + "_Pool", transform());
        parents[p.tag] = holder->transform();
        // Indexing creates the empty list, so ResetPool knows the tag before anything has been
        // taken.
        activeObjects[p.tag];
        auto& queue = poolDictionary[p.tag];
        int amount = p.amount;
        if (amount > Pool::maxAmount) {
            // Content is checked when read; a list filled in code is held to the same cap.
            Log::Error("pool " + p.tag + ": amount " + std::to_string(amount) + " is above the cap of " +
                       std::to_string(Pool::maxAmount) + " objects; making " + std::to_string(Pool::maxAmount));
            amount = Pool::maxAmount;
        }
        for (int i = 0; i < amount; ++i) {
            GameObject* o = Instantiate(p.prefab.get(), holder->transform());
            if (!o) break;
            o->SetActive(false);
            queue.emplace_back(o);
        }
    }
}

GameObject* PoolManager::IncrementPool(const Pool& p) {
    auto it = parents.find(p.tag);
    return Instantiate(p.prefab.get(), it == parents.end() ? nullptr : it->second.get());
}

GameObject* PoolManager::GetFromPool(const std::string& tag, const Vector3& position, const Quaternion& rotation) {
    auto q = poolDictionary.find(tag);
    if (q == poolDictionary.end()) {
        Debug("Pool tag not found!");
        return nullptr;
    }
    GameObject* o = nullptr;
    // Idle objects destroyed elsewhere are skipped, never handed out.
    while (!q->second.empty() && !o) {
        o = q->second.front().get();
        q->second.pop_front();
    }
    if (!o) {
        const Pool* p = FindPool(tag);
        if (!p || !p->shouldExpandPool) {
            Debug("You have no object left on your pool: " + tag + ".");
            return nullptr;
        }
        // The limit is compared with growth across all pools: with a limit of 5, this pool can't
        // grow once any pools together have added 5 objects. Returning objects does not lower the
        // count.
        if (p->extensionLimit > 0 && p->extensionLimit <= extensionSize) {
            Debug("You have no room left for extension on your pool: " + tag + ".");
            return nullptr;
        }
        o = IncrementPool(*p);
        if (!o) return nullptr;
        Debug(tag + " pool incremented!");
        ++extensionSize;
    }
    // Activation comes first, so enable hooks still see the old position; OnRequestedFromPool sees
    // the new one.
    o->SetActive(true);
    o->transform()->SetPositionAndRotation(position, rotation);
    if (auto* pooler = o->GetComponent<IPooler>()) {
        pooler->OnRequestedFromPool();
        onResetPools.push_back({Ref<GameObject>(o), pooler});
    }
    // The object counts as out only from here, so a ReturnToPool made inside the hook above is
    // ignored.
    auto& active = activeObjects[tag];
    if (std::find(active.begin(), active.end(), Ref<GameObject>(o)) == active.end()) active.emplace_back(o);
    return o;
}

void PoolManager::ReturnToPool(const std::string& tag, GameObject* o) {
    auto q = poolDictionary.find(tag);
    if (q == poolDictionary.end()) {
        Debug("Pool tag not found!");
        return;
    }
    if (!o) return;
    auto& active = activeObjects[tag];
    auto it = std::find(active.begin(), active.end(), Ref<GameObject>(o));
    if (it == active.end()) {
        // A second return would queue the object twice and hand it to two users.
        Debug("'" + o->name() + "' is not out of pool " + tag + "; ignoring the return");
        return;
    }
    // Taken off the list before deactivation, so a disable hook that returns the object again is
    // ignored.
    active.erase(it);
    q->second.emplace_back(o);
    o->SetActive(false);
    std::erase_if(onResetPools, [o](const ResetListener& l) { return l.owner.get() == o; });
    // Pending calls survive deactivation: an effect handed back early must not be taken back
    // later from its next user.
    if (auto* effect = o->GetComponent<PoolEffect>()) effect->CancelInvoke("HidePool");
}

void PoolManager::ResetPool(const std::string& tag) {
    auto a = activeObjects.find(tag);
    if (a == activeObjects.end()) {
        Debug("Couldn't reset the pool '" + tag + "': Pool tag not found!");
        return;
    }
    // DiscardToPool may call ReturnToPool, which erases from the live list, so a copy is walked.
    const auto copy = a->second;
    for (const auto& r : copy)
        if (GameObject* o = r.get())
            if (auto* pooler = o->GetComponent<IPooler>()) pooler->DiscardToPool();
}

void PoolManager::ResetAllPools() {
    const auto copy = onResetPools;
    // The pooler is a raw pointer into its owner's component, so it is used only while the owner
    // still exists.
    for (const auto& l : copy)
        if (l.owner) l.pooler->DiscardToPool();
}

void PoolEffect::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("timeHide", &PoolEffect::timeHide);
    r.Method("HidePool", &PoolEffect::HidePool);
}

// The pool tag must equal the prefab's name without outer blanks: "SmokeLanding(Clone)" gives
// "SmokeLanding". The 7 is the length of "(Clone)".
void PoolEffect::Awake() {
    TickBehaviour::Awake();
    std::string n = gameObject()->name();
    if (auto at = n.find("(Clone)"); at != std::string::npos) n.erase(at, 7);
    const auto first = n.find_first_not_of(" \t");
    const auto last = n.find_last_not_of(" \t");
    nameObject = first == std::string::npos ? std::string() : n.substr(first, last - first + 1);
}

// One pending return at a time, counted from the latest hand-out.
void PoolEffect::OnRequestedFromPool() {
    CancelInvoke("HidePool");
    Invoke("HidePool", timeHide);
}

// If nameObject matches no pool tag, the return is ignored and the effect stays active.
void PoolEffect::HidePool() {
    if (PoolManager* m = PoolManager::Instance()) m->ReturnToPool(nameObject, gameObject());
}

VORN_COMPONENT(PoolManager)
VORN_COMPONENT(PoolEffect)

}  // namespace vorn
