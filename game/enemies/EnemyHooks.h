// EnemyHooks: the HUD and carried-item operations the enemies call that belong to other parts of
// the game: the gameplay panel's shoot-bazooka panel and player bar, the player's launcher.
// Unset, each call goes to the live gameplay panel or player; without one it is skipped (one log
// line), except the player's bar, which falls back to a bar of its own so that lasers still kill
// on a course without a HUD (demo scenes, tests). Tests set a hook to watch a call.
//   EnemyHooks::activePanelShootBazoka = [&](bool on) { shown = on; };
#pragma once

#include <functional>

namespace vorn {

struct EnemyHooks {
    // GamePlayPanel.ActivePanelShootBazoka(isActive).
    static inline std::function<void(bool)> activePanelShootBazoka;
    // HealthPlayerUI.TakeDamage(damage01, acDie).
    static inline std::function<void(float, std::function<void()>)> takeDamagePlayer;
    // ControllerPlayer.ActiveBazooka(isActive).
    static inline std::function<void(bool)> activeBazooka;

    static void ActivePanelShootBazoka(bool isActive);
    static void TakeDamagePlayer(float damage01, std::function<void()> acDie);
    static void ActiveBazooka(bool isActive);

    // The fallback player bar: 1 full, refilled for each new or revived player.
    static float FallbackPlayerHealth();
    static void Reset();
};

}  // namespace vorn
