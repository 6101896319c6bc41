// PlayerManager: the registry through which any code finds the live player's components.
// The player's movement component, controller and camera register while enabled.
//   if (auto* mp = PlayerManager::GetPlayer<MovementPlayer>()) mp->Jetpack(10);
// GetPlayer gives null when nothing of that type is registered (no player in the menu, or
// between a despawn and the next spawn): every caller tests it.
#pragma once

#include <map>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace vorn {

class PlayerManager {
public:
    template <class T>
    static void Register(T* player) {
        if (!player) return;
        auto& list = playerDict()[typeid(T)];
        for (const auto& e : list)
            if (e.get() == player) return;
        list.emplace_back(player);
    }

    template <class T>
    static void Unregister(T* player) {
        if (!player) return;
        auto it = playerDict().find(typeid(T));
        if (it == playerDict().end()) return;
        auto& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e)
            if (e->get() == player) {
                list.erase(e);
                return;
            }
    }

    // The first registered T that is still alive, or null.
    template <class T>
    static T* GetPlayer() {
        auto it = playerDict().find(typeid(T));
        if (it == playerDict().end()) return nullptr;
        for (const auto& e : it->second)
            if (e) return static_cast<T*>(e.get());
        return nullptr;
    }

    // Every registered T (alive), in registration order.
    template <class T>
    static std::vector<T*> GetPlayers() {
        std::vector<T*> out;
        auto it = playerDict().find(typeid(T));
        if (it == playerDict().end()) return out;
        for (const auto& e : it->second)
            if (e) out.push_back(static_cast<T*>(e.get()));
        return out;
    }

    // Forgets every entry (tests, a new runtime).
    static void Clear() { playerDict().clear(); }

    // Component type -> the registered components of that type (weak: a destroyed one reads null).
    static std::map<std::type_index, std::vector<Ref<Component>>>& playerDict() {
        static std::map<std::type_index, std::vector<Ref<Component>>> dict;
        return dict;
    }
};

}  // namespace vorn
