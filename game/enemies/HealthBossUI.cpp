/*
 * Keeps the boss bar that enemies reach through Current and ends the fight when it runs empty.
 * Awake and OnEnable register the bar, and OnDestroy removes it.
 */
#include "game/enemies/HealthBossUI.h"

#include "game/enemies/EnemyHooks.h"

namespace vorn {
namespace {
Ref<HealthBossUI>& Latest() {
    static Ref<HealthBossUI> bar;
    return bar;
}
}  // namespace

HealthBossUI* HealthBossUI::Current() { return Latest().get(); }

void HealthBossUI::Awake() {
    UIProgress::Awake();
    Latest() = this;
}

void HealthBossUI::OnEnable() {
    UIProgress::OnEnable();
    Latest() = this;
    SetProgress(1);
}

void HealthBossUI::OnDestroy() {
    UIProgress::OnDestroy();
    // Only the registered bar clears the entry, so destroying an older one leaves its successor in
    // place.
    if (Latest().get() == this) Latest() = nullptr;
}

void HealthBossUI::TakeDamage(float damage, const std::function<void()>& acDie) {
    SetProgress(progress - damage);
    // The margin counts a rounding remainder as empty.
    if (progress > 0.01f) return;
    EnemyHooks::ActivePanelShootBazoka(false);
    EnemyHooks::ActiveBazooka(false);
    if (acDie) acDie();
}

VORN_COMPONENT(HealthBossUI)

}  // namespace vorn
