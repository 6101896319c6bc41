// HealthPlayerUI: the player's health bar on the HUD; progress 1 is full health, 0 is dead.
#pragma once

#include <functional>

#include "framework/ui/UIProgress.h"

namespace vorn {

class HealthPlayerUI : public UIProgress {
public:
    void OnEnable() override;
    // At or below 0.01 after the damage the player is dead: the bazooka goes away and `acDie`
    // (if given) runs.
    void TakeDamage(float damage, const std::function<void()>& acDie = nullptr);
    static void Reflect(Reflector& r);
};

}  // namespace vorn
