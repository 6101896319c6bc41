/*
 * Removes roots by searching onward from the last removal, then wrapping round; emptied slots are
 * packed later.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace vorn {

std::vector<GameObject*>& Scene::Roots() const {
    if (holes_) {
        std::erase(roots_, nullptr);
        holes_ = 0;
        // Packing shifts indices, so the old hint is stale.
        hint_ = 0;
    }
    return roots_;
}

void Scene::RemoveRoot(GameObject* go) {
    if (!go) return;
    const size_t n = roots_.size();
    size_t at = n;
    for (size_t i = hint_; i < n && at == n; ++i)
        if (roots_[i] == go) at = i;
    for (size_t i = 0; i < std::min(hint_, n) && at == n; ++i)
        if (roots_[i] == go) at = i;
    if (at == n) return;
    roots_[at] = nullptr;
    ++holes_;
    hint_ = at + 1;
    // With four slots, two holes stay; the third packs (6 > 4).
    if (holes_ * 2 > n) Roots();
}

}  // namespace vorn
