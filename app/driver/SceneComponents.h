// The components of one type in the active scene, in the order GetComponentsInChildren over its
// roots gives them. Autoplay asks for hazards, lights and decks several times a step, and a walk
// of every object each time was most of its cost; the full list is gathered again only when the
// scene, an object's components or the hierarchy changed, and the active ones are picked from it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/ComponentWrites.h"
#include "engine/core/Core.h"

namespace vorn::autoplaysteer {

template <class T>
class SceneComponents {
public:
    // Copies, so a caller may ask again while it walks the answer.
    std::vector<T*> Active() {
        std::vector<T*> active;
        for (const auto& [root, c] : ActiveByRoot()) active.push_back(c);
        return active;
    }

    // Each with the index of the root it lies under, for walks that go root by root over
    // several types.
    std::vector<std::pair<size_t, T*>> ActiveByRoot() {
        std::vector<std::pair<size_t, T*>> active;
        Runtime* rt = Runtime::TryCurrent();
        Scene* scene = rt ? rt->activeScene() : nullptr;
        if (!scene) return active;
        const bool changed = Changed(*scene);
        if (changed || rt != runtime_ || scene != scene_) {
            runtime_ = rt;
            scene_ = scene;
            all_.clear();
            const auto& roots = scene->GetRootGameObjects();
            for (size_t i = 0; i < roots.size(); ++i)
                for (T* c : roots[i]->GetComponentsInChildren<T>(true)) all_.emplace_back(i, c);
        }
        for (const auto& entry : all_)
            if (Reached(entry.second->gameObject())) active.push_back(entry);
        return active;
    }

private:
    // What GetComponentsInChildren without inactive ones would reach: it stops at an inactive
    // object that is not a template.
    static bool Reached(const GameObject* go) {
        for (const Transform* t = go->transform(); t; t = t->parent()) {
            const GameObject* g = t->gameObject();
            if (!g->activeInHierarchy() && !g->isTemplate()) return false;
        }
        return true;
    }

    // Any child added or taken away below a root bumps that root's version; new objects and
    // components bump the counters. Notes what it compared against.
    bool Changed(const Scene& scene) {
        const auto& roots = scene.GetRootGameObjects();
        bool changed = writes_ != ComponentWrites() || created_ != Object::CreatedCount() ||
                       roots.size() != roots_.size();
        for (size_t i = 0; !changed && i < roots.size(); ++i)
            changed =
                roots_[i].first != roots[i] || roots_[i].second != roots[i]->transform()->hierarchyVersion();
        if (!changed) return false;
        writes_ = ComponentWrites();
        created_ = Object::CreatedCount();
        roots_.clear();
        for (GameObject* root : roots) roots_.emplace_back(root, root->transform()->hierarchyVersion());
        return true;
    }

    Runtime* runtime_ = nullptr;
    Scene* scene_ = nullptr;
    uint64_t writes_ = 0;
    long created_ = -1;
    std::vector<std::pair<GameObject*, uint32_t>> roots_;
    std::vector<std::pair<size_t, T*>> all_;
};

}  // namespace vorn::autoplaysteer
