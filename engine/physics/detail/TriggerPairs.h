// Trigger pairs without contact generation. A trigger needs to know only whether its shapes
// share volume, so a pair in which either object takes no contact response gets an
// overlap-only algorithm (see ShapeOverlap.h) instead of Bullet's penetration solver and
// manifolds. Pairs with a shape answered nowhere there (meshes) keep Bullet's algorithm.
#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

#include "engine/physics/detail/BulletHeap.h"

namespace vorn::physics_detail {

class TriggerPairAlgorithm;

class TriggerDispatcher : public btCollisionDispatcher {
public:
    explicit TriggerDispatcher(btCollisionConfiguration* config);
    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        btPersistentManifold* shared, ebtDispatcherQueryType type) override;
    // Every live trigger pair, in no particular order.
    const HeapList<TriggerPairAlgorithm*>& triggerPairs() const { return live_; }

private:
    friend class TriggerPairAlgorithm;
    HeapList<TriggerPairAlgorithm*> live_;
};

class TriggerPairAlgorithm : public btCollisionAlgorithm {
public:
    TriggerPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, TriggerDispatcher* owner);
    ~TriggerPairAlgorithm() override;
    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // The objects of the last test and the pairs of their top-level children (-1 on a side
    // that is not a compound) that shared volume then.
    const btCollisionObject* object0() const { return obj0_; }
    const btCollisionObject* object1() const { return obj1_; }
    int touchCount() const { return count_; }
    // Child pair k is (touches()[2k], touches()[2k + 1]).
    const int* touches() const { return more_.empty() ? inline_ : more_.data(); }

private:
    static constexpr int kInline = 8;
    TriggerDispatcher* owner_;
    size_t slot_;
    const btCollisionObject* obj0_ = nullptr;
    const btCollisionObject* obj1_ = nullptr;
    int count_ = 0;
    int inline_[2 * kInline];
    HeapList<int> more_;  // when more child pairs touch than fit inline
    btCollisionAlgorithm* fallback_ = nullptr;  // Bullet's own, once a shape turned out unanswered
};

}  // namespace vorn::physics_detail
