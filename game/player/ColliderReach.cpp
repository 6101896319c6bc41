#include "game/player/ColliderReach.h"

#include "engine/core/ComponentWrites.h"
#include "engine/core/Runtime.h"

namespace vorn {

ColliderReach ColliderReach::Tagged(std::string tag) {
    ColliderReach r;
    r.tag_ = std::move(tag);
    return r;
}

ColliderReach ColliderReach::OnLayers(int layerMask) {
    ColliderReach r;
    r.layerMask_ = layerMask;
    return r;
}

bool ColliderReach::Wanted(const GameObject& go) const {
    if (!tag_.empty()) return go.CompareTag(tag_);
    return (layerMask_ & (1 << go.layer())) != 0;
}

const std::vector<Ref<Collider>>& ColliderReach::colliders() {
    const uint64_t cw = ComponentWrites();
    if (cw == componentWrites_) return colliders_;
    componentWrites_ = cw;
    colliders_.clear();
    kept_.clear();
    Runtime* rt = Runtime::TryCurrent();
    if (!rt) return colliders_;
    for (const auto& go : rt->allObjects()) {
        if (!go || go->isTemplate() || !Wanted(*go)) continue;
        for (const auto& c : go->components())
            if (auto* col = dynamic_cast<Collider*>(c.get())) colliders_.emplace_back(col);
    }
    kept_.resize(colliders_.size());
    return colliders_;
}

bool ColliderReach::AnyWithin(const Vector3& point, float distance) {
    // A little slack for the query's own float steps.
    const float reach = distance + 0.05f;
    const std::vector<Ref<Collider>>& list = colliders();
    // A layer or body-kind change anywhere may have changed what a box is without moving it.
    if (const uint64_t sw = Transform::stateWrites(); sw != stateWrites_) {
        stateWrites_ = sw;
        for (Kept& k : kept_) k.known = false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Collider* c = list[i].get();
        Kept& k = kept_[i];
        // Only a live collider's box is kept: a disabled one has none in the world.
        if (!c || !c->isActiveAndEnabled()) {
            k.known = false;
            continue;
        }
        const uint32_t v = c->transform()->version(), shape = c->shapeVersion();
        if (!k.known || k.version != v || k.shape != shape || !detail::playerFrameCaches) {
            k.bounds = c->bounds();
            k.version = v;
            k.shape = shape;
            k.known = true;
        }
        if (k.bounds.SqrDistance(point) <= reach * reach) return true;
    }
    return false;
}

}  // namespace vorn
