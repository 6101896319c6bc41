// EffectWorld: the live particle systems and trails of a runtime, stepped once per frame after
// every LateUpdate (so they see where objects and cameras ended up). Internal to the render module.
#pragma once

#include <algorithm>
#include <vector>

namespace vorn {

class ParticleSystem;
class TrailRenderer;

class EffectWorld {
public:
    EffectWorld();
    static EffectWorld& Get();
    static EffectWorld* Find();

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        list.push_back(item);
    }
    // Leaves a hole while a pass runs (a stop action may disable other systems).
    template <class T>
    void Remove(std::vector<T*>& list, T* item) {
        for (auto& e : list)
            if (e == item) e = nullptr;
        if (!updating_) std::erase(list, nullptr);
    }

    std::vector<ParticleSystem*> particles;
    std::vector<TrailRenderer*> trails;

    // After the camera brain in FramePhase::LateUpdate.
    static constexpr int kOrder = 1'000'100;

private:
    void Update();
    bool updating_ = false;
};

}  // namespace vorn
