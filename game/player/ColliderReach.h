// ColliderReach: the colliders of the objects a query can only be after (a tag, a layer),
// gathered again whenever any object's components change, and whether one of them comes within
// a distance of a point. A ray that can only report those colliders need not be cast while none
// is within its length: a hit lies inside its collider's box.
//   ColliderReach ladders = ColliderReach::OnLayers(LayerMask::GetMask("Ladder"));
//   if (ladders.AnyWithin(origin, 0.6f)) ... Physics::Raycast(origin, dir, 0.6f, mask) ...
// An object that takes the tag or layer after its colliders were added is seen from the next
// component change on (tags and layers of the game's objects are set when they are made).
// Each collider's box is kept while its transform's and shape's versions and the world's layer
// and body writes stand still, so colliders that do not change cost a compare a query.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"

namespace vorn {

namespace detail {
// Off only in benchmarks: the player's per-frame work without its kept answers (collider boxes,
// the state in force, the look written), the baseline in the same run.
inline bool playerFrameCaches = true;
}  // namespace detail

class ColliderReach {
public:
    static ColliderReach Tagged(std::string tag);
    static ColliderReach OnLayers(int layerMask);

    // Whether a live collider of the wanted objects lies within `distance` of `point`.
    bool AnyWithin(const Vector3& point, float distance);
    // The wanted colliders, gathered again if components changed since the last call.
    const std::vector<Ref<Collider>>& colliders();
    int layerMask() const { return layerMask_; }

private:
    // A kept box: valid while `version` and `shape` are its transform's and shape's.
    struct Kept {
        Bounds bounds;
        uint32_t version = 0, shape = 0;
        bool known = false;
    };
    bool Wanted(const GameObject& go) const;
    std::string tag_;
    int layerMask_ = 0;
    std::vector<Ref<Collider>> colliders_;
    std::vector<Kept> kept_;  // one per collider
    uint64_t componentWrites_ = ~0ull;
    uint64_t stateWrites_ = ~0ull;
};

}  // namespace vorn
