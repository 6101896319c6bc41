/*
 * Replaces Bullet's contact algorithm for pairs with a trigger by one that records which children
 * overlap and creates no contact points. The dispatcher hands out these algorithms and lists them
 * in live_; each one keeps its own index there, so it must be destroyed before the dispatcher.
 */
#include "engine/physics/detail/TriggerPairs.h"

#include <new>

#include "engine/physics/detail/ShapeOverlap.h"

namespace vorn::physics_detail {

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    live_.reserve(64);
}

btCollisionAlgorithm* TriggerDispatcher::findAlgorithm(const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b,
                                                       btPersistentManifold* shared, ebtDispatcherQueryType type) {
    // Only whole objects of a step's pair: children of a compound (parent set) and queries'
    // closest points stay Bullet's.
    const bool trigger = !a->getCollisionObject()->hasContactResponse() ||
                         !b->getCollisionObject()->hasContactResponse();
    if (type == BT_CONTACT_POINT_ALGORITHMS && trigger && !a->m_parent && !b->m_parent &&
        OverlapAnswered(a->getCollisionShape()) && OverlapAnswered(b->getCollisionShape())) {
        btCollisionAlgorithmConstructionInfo ci(this, 0);
        // The memory comes from the dispatcher, so the object is built in place and must go back
        // through freeCollisionAlgorithm, not delete.
        void* mem = allocateCollisionAlgorithm(sizeof(TriggerPairAlgorithm));
        return new (mem) TriggerPairAlgorithm(ci, this);
    }
    return btCollisionDispatcher::findAlgorithm(a, b, shared, type);
}

TriggerPairAlgorithm::TriggerPairAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, TriggerDispatcher* owner)
    : btCollisionAlgorithm(ci), owner_(owner), slot_(owner->live_.size()) {
    owner_->live_.push_back(this);
}

TriggerPairAlgorithm::~TriggerPairAlgorithm() {
    if (fallback_) {
        fallback_->~btCollisionAlgorithm();
        owner_->freeCollisionAlgorithm(fallback_);
    }
    auto& live = owner_->live_;
    // The last entry fills the gap, which avoids a search but changes the order: removing A from
    // A, B, C leaves C, B, with C's slot set to 0.
    live[slot_] = live.back();
    live[slot_]->slot_ = slot_;
    live.pop_back();
}

void TriggerPairAlgorithm::processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
    // Stored from the same wrappers as the query below, so the first index of each recorded pair
    // belongs to obj0_.
    obj0_ = w0->getCollisionObject();
    obj1_ = w1->getCollisionObject();
    if (!fallback_) {
        for (;;) {
            int* out = more_.empty() ? inline_ : more_.data();
            const int cap = more_.empty() ? kInline : static_cast<int>(more_.size() / 2);
            const int n = ChildOverlaps(w0->getCollisionShape(), w0->getWorldTransform(), w1->getCollisionShape(),
                                        w1->getWorldTransform(), false, out, cap);
            // A count equal to cap may hide further pairs, so the query runs again with a larger
            // buffer.
            if (n >= 0 && n < cap) {
                count_ = n;
                return;
            }
            if (n < 0) break;
            more_.resize(static_cast<size_t>(cap) * 4);  // full: room for twice as many
        }
        // A shape this algorithm cannot answer (one changed under a live pair): Bullet's own.
        count_ = 0;
        // Once set, the fallback stays in use for the rest of this pair's life.
        fallback_ = owner_->btCollisionDispatcher::findAlgorithm(w0, w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!fallback_) return;
    }
    fallback_->processCollision(w0, w1, info, result);
}

void TriggerPairAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (fallback_) fallback_->getAllContactManifolds(manifolds);
}

}  // namespace vorn::physics_detail
