// Object pools keyed by text tags. Effects, projectiles, lasers and bots are taken from and
// returned to pools instead of being created and destroyed during play.
//   GameObject* smoke = PoolManager::Instance()->GetFromPool("SmokeLanding", pos, Quaternion::identity);
//   PoolManager::Instance()->ReturnToPool("SmokeLanding", smoke);
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "framework/core/TickBehaviour.h"

namespace vorn {

// Pooled objects that want to know when they are handed out or reset.
class IPooler {
public:
    virtual ~IPooler() = default;
    virtual void OnRequestedFromPool() = 0;
    virtual void DiscardToPool() = 0;
};

struct Pool {
    std::string tag;
    Ref<GameObject> prefab;
    int amount = 0;
    bool shouldExpandPool = true;
    int extensionLimit = 0;  // <= 0: no limit

    // Objects made up front are made at load: a typo of a few zeros must not take all memory.
    static constexpr int maxAmount = 10000;

    static void Reflect(StructReflector<Pool>& r) {
        r.Field("tag", &Pool::tag).Field("prefab", &Pool::prefab).Field("amount", &Pool::amount);
        auto& amount = r.entries.back();
        amount.read = [read = amount.read](const Json& j, Pool& p, LoadContext& ctx) {
            read(j, p, ctx);
            if (p.amount < 0 || p.amount > maxAmount)
                ctx.Fail("pool amount " + std::to_string(p.amount) + " is outside 0.." + std::to_string(maxAmount) +
                         " (the cap on pool sizes)");
        };
        r.Field("shouldExpandPool", &Pool::shouldExpandPool).Field("extensionLimit", &Pool::extensionLimit);
    }
};

// Idle objects of one pool, first in first out. Steady take-and-return cycles reuse the same
// storage (a deque allocates a block every few dozen returns).
class PoolQueue {
public:
    size_t size() const { return items_.size() - head_; }
    bool empty() const { return size() == 0; }
    const Ref<GameObject>& front() const { return items_[head_]; }
    void pop_front() {
        items_[head_++] = nullptr;
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }
    void emplace_back(GameObject* o) {
        if (head_ > 0 && items_.size() == items_.capacity()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        items_.emplace_back(o);
    }
    std::vector<Ref<GameObject>>::const_iterator begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
    std::vector<Ref<GameObject>>::const_iterator end() const { return items_.end(); }

private:
    std::vector<Ref<GameObject>> items_;
    size_t head_ = 0;
};

class PoolManager : public TickBehaviour {
public:
    static PoolManager* Instance();

    void Awake() override;
    void OnDestroy() override;

    void CreatePools();
    GameObject* GetFromPool(const std::string& tag, const Vector3& position, const Quaternion& rotation);
    void ReturnToPool(const std::string& tag, GameObject* o);
    void ResetPool(const std::string& tag);
    void ResetAllPools();
    GameObject* IncrementPool(const Pool& p);

    bool isDebug = false;
    int extensionSize = 0;  // objects made by expansion so far, shared by all pools
    std::vector<Pool> pools;
    std::map<std::string, Ref<Transform>> parents;
    std::map<std::string, PoolQueue> poolDictionary;
    std::map<std::string, std::vector<Ref<GameObject>>> activeObjects;

    struct ResetListener {
        Ref<GameObject> owner;
        IPooler* pooler;
    };
    std::vector<ResetListener> onResetPools;

    static void Reflect(Reflector& r);

private:
    const Pool* FindPool(const std::string& tag) const;
    void Debug(const std::string& line) const;
};

// A pooled effect that returns itself `timeHide` seconds after it was handed out.
class PoolEffect : public TickBehaviour, public IPooler {
public:
    void Awake() override;
    void OnRequestedFromPool() override;
    void DiscardToPool() override {}
    void HidePool();

    float timeHide = 2.0f;
    std::string nameObject;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
