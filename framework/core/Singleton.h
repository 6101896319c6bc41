// Singleton<T>: one-per-run managers found through Singleton<T>::Instance(). A stored
// instance destroyed with its scene counts as absent, so the next scene's one is found.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

template <class T>
class Singleton : public TickBehaviour {
public:
    static T* Instance() {
        if (!stored()) {
            auto found = FindObjectsOfType<T>();
            if (found.size() > 1)
                Log::Error(
                    "[Singleton] Something went really wrong - there should never be more than 1 singleton! Reopening "
                    "the scene might fix it.");
            if (found.empty()) {
                Log::Error("[Singleton] Something went really wrong - specified Singleton does not found!");
                return nullptr;
            }
            stored() = found.front();
        }
        return stored().get();
    }
    static bool isInitialized() { return static_cast<bool>(stored()); }

protected:
    static Ref<T>& stored() {
        static Ref<T> instance;
        return instance;
    }
};

}  // namespace vorn
