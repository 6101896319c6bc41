// What the course walk and the boss fights of the autoplay both read: flat (x, z) geometry,
// whether a panel is up, the player, and the stick that walks along a world direction.
#pragma once

#include <string>

#include "engine/core/Core.h"
#include "engine/render/Camera.h"
#include "framework/ui/UIManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"

namespace vorn::autoplaysteer {

inline Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

inline float FlatDistance(const Vector3& a, const Vector3& b) { return Flat(a - b).magnitude(); }

inline bool Shown(const std::string& panel) {
    auto it = UIManager::Panels.find(panel);
    return UIManager::UIRoot && it != UIManager::Panels.end() && it->second &&
           it->second->gameObject()->activeInHierarchy();
}

inline MovementPlayer* Player() { return PlayerManager::GetPlayer<MovementPlayer>(); }

// The joystick that walks the player along a world direction (the stick is camera-relative).
inline Vector2 StickFor(const Vector3& dir) {
    Vector3 fwd = Vector3::forward, right = Vector3::right;
    if (Camera* cam = Camera::main()) {
        fwd = Flat(cam->transform()->forward());
        right = Flat(cam->transform()->right());
        fwd = fwd.magnitude() < 1e-3f ? Vector3::forward : fwd.normalized();
        right = right.magnitude() < 1e-3f ? Vector3::right : right.normalized();
    }
    return Vector2(Vector3::Dot(dir, right), Vector3::Dot(dir, fwd));
}

}  // namespace vorn::autoplaysteer
