// HealthBossUI: the boss bar of the gameplay panel. Full (1) on each enabling; each rocket lowers
// it by its damage / 100; when it is empty the boss fight ends (the shoot-bazooka panel closes,
// the launcher is put away) and the dying boss's action runs.
//   HealthBossUI::Current()->TakeDamage(0.25f, [boss] { boss->MonsterDie(); });
#pragma once

#include <functional>

#include "framework/ui/UIProgress.h"

namespace vorn {

class HealthBossUI : public UIProgress {
public:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void TakeDamage(float damage, const std::function<void()>& acDie);

    // The bar made or enabled last that is still alive (the gameplay panel's), or null.
    static HealthBossUI* Current();

    static void Reflect(Reflector& r) { UIProgress::Reflect(r); }
};

}  // namespace vorn
