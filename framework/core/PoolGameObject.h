// Typed pools of scene objects (framework offer; the game uses PoolManager).
//   PoolGameObject pool(prefab, holder, 4);
//   GameObject* o = pool.Spawn();   ...   pool.Recycle(o);
// A spawned object that carries a TickBehaviour recycles itself when it is disabled or
// destroyed (its unregistration).
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

// Spawn leaves the item it hands out at the front of the queue, and a later Spawn drops it if it
// is still active. With A and B queued and kept in use, the first call returns A, the second drops
// A and returns B, and the third drops B and creates C. The callbacks made for each item capture
// this pool's address, so a pool can't be copied.
template <class Item>
class BasicPool {
public:
    BasicPool(GameObject* prefab, Transform* parent, int capacity) : prefab_(prefab), mParent(parent) {
        for (int i = 0; i < capacity; ++i) CreateItem();
    }

    ~BasicPool() {
        // The listeners hold a raw pointer to this pool, so they must be removed before it goes;
        // objects already destroyed are skipped.
        for (auto& [tick, id] : listeners_)
            if (tick) tick->OnRegisterCallback.RemoveListener(id);
    }
    BasicPool(const BasicPool&) = delete;
    BasicPool& operator=(const BasicPool&) = delete;

    Item* Spawn() {
        // Fronts still out (active) were handed out earlier: drop them until an idle one shows.
        while (!mPool.empty()) {
            Item* front = mPool.front().get();
            if (front && !ObjectOf(front)->activeSelf()) break;
            mPool.pop_front();
        }
        Item* item = mPool.empty() ? CreateItem() : mPool.front().get();
        if (!item) return nullptr;
        ObjectOf(item)->SetActive(true);
        return item;
    }

    void Recycle(Item* item) {
        if (!item) return;
        // Deactivating can fire the unregistration listener, which calls Recycle again for the
        // same item; the scan below keeps it from being queued twice.
        SetDefaultItem(ObjectOf(item));
        for (const auto& q : mPool)
            if (q.get() == item) return;
        mPool.emplace_back(item);
    }

    void RecycleAll() {
        // Walks a copy, since a callback that leads to Spawn could append to the list. The list
        // also reaches items that Spawn has dropped from the queue.
        auto all = OnRecycleAll;
        for (auto& fn : all) fn();
    }

    size_t queued() const { return mPool.size(); }

protected:
    Item* CreateItem() {
        GameObject* go = Instantiate(prefab_.get());
        if (!go) return nullptr;
        // Deactivated before the listener below is added, so this first unregistration does not
        // call back into Recycle.
        SetDefaultItem(go);
        Item* item = ItemOf(go);
        if (!item) return nullptr;
        Ref<Item> ref(item);
        if (auto* tick = go->GetComponent<TickBehaviour>())
            listeners_.emplace_back(tick, tick->OnRegisterCallback.AddListener(go, [this, ref](bool registered) {
                if (!registered && ref) Recycle(ref.get());
            }));
        OnRecycleAll.push_back([this, ref] {
            if (ref) Recycle(ref.get());
        });
        mPool.emplace_back(item);
        return item;
    }

    // The prefab's own local pose is not kept: one authored at scale 2 comes out at 1.
    void SetDefaultItem(GameObject* go) {
        go->SetActive(false);
        go->transform()->SetParent(mParent.get(), false);
        go->transform()->SetLocalPosition(Vector3::zero);
        go->transform()->SetLocalRotation(Quaternion::identity);
        go->transform()->SetLocalScale(Vector3::one);
    }

    static GameObject* ObjectOf(Item* item) {
        if constexpr (std::is_same_v<Item, GameObject>)
            return item;
        else
            return item->gameObject();
    }
    static Item* ItemOf(GameObject* go) {
        if constexpr (std::is_same_v<Item, GameObject>)
            return go;
        else
            return go->GetComponent<Item>();
    }

    Ref<GameObject> prefab_;
    Ref<Transform> mParent;
    std::deque<Ref<Item>> mPool;
    std::vector<std::function<void()>> OnRecycleAll;
    std::vector<std::pair<Ref<TickBehaviour>, int>> listeners_;
};

class PoolGameObject : public BasicPool<GameObject> {
public:
    using BasicPool::BasicPool;
};

// The using line for Recycle keeps the base overload visible, which the GameObject* overload would
// otherwise hide.
template <class T>
class PoolComponent : public BasicPool<T> {
public:
    using BasicPool<T>::BasicPool;
    using BasicPool<T>::Recycle;
    // Objects without a T are ignored.
    void Recycle(GameObject* go) {
        if (go)
            if (T* t = go->GetComponent<T>()) BasicPool<T>::Recycle(t);
    }
};

}  // namespace vorn
