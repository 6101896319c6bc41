/*
 * Keeps the player's health as the bar's own progress: enabling refills it to 1, and each hit is
 * subtracted from it before the death check reads it back.
 */
#include "game/ui/HealthPlayerUI.h"

#include "framework/ui/UIManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/ui/GamePlayPanel.h"

namespace vorn {

void HealthPlayerUI::Reflect(Reflector& r) { UIProgress::Reflect(r); }

void HealthPlayerUI::OnEnable() {
    UIProgress::OnEnable();
    SetProgress(1);
}

void HealthPlayerUI::TakeDamage(float damage, const std::function<void()>& acDie) {
    // Damage is a fraction of full health: 0.25 takes a full bar to 0.75.
    SetProgress(Progress() - damage);
    if (Progress() > 0.01f) return;
    if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->ActivePanelShootBazoka(false);
    if (ControllerPlayer* cp = PlayerManager::GetPlayer<ControllerPlayer>()) cp->ActiveBazooka(false);
    if (acDie) acDie();
}

VORN_COMPONENT(HealthPlayerUI)

}  // namespace vorn
