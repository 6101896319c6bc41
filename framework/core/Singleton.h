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

    // The stored instance, else the first active one (which is then stored); null when there
    // is none. Callers ask every frame: a search that found nothing is not repeated within the
    // same frame (an instance that wakes meanwhile stores itself from its Awake).
    static T* FindStored() {
        if (stored()) return stored().get();
        static const Runtime* missedIn = nullptr;
        static long missedFrame = -1;
        const Runtime* rt = Runtime::TryCurrent();
        const long frame = Time::frameCount();
        if (rt == missedIn && frame == missedFrame) return nullptr;
        if (T* found = FindObjectOfType<T>()) {
            stored() = found;
            return found;
        }
        missedIn = rt;
        missedFrame = frame;
        return nullptr;
    }

protected:
    static Ref<T>& stored() {
        static Ref<T> instance;
        return instance;
    }
};

}  // namespace vorn
