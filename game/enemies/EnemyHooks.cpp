/*
 * Routes each enemy call to the first receiver that exists: a set hook, then the live panel or
 * player, then a fallback. For the two display calls the fallback is a single log line; for player
 * damage it is a health value held in one static state. That state is brought up to date with the
 * current player before each use, so both the damage and the query call RefillForPlayer first.
 */
#include "game/enemies/EnemyHooks.h"

#include "engine/core/Core.h"
#include "framework/ui/UIManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ControllerPlayer.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/GamePlayPanel.h"

namespace vorn {
namespace {
struct Fallback {
    float health = 1;
    Ref<MovementPlayer> player;
    bool wasDead = false;
    bool warnedPanel = false, warnedBazooka = false;
};
Fallback& State() {
    static Fallback f;
    return f;
}
// A new player, or one alive again after a death, starts with a full bar.
void RefillForPlayer() {
    Fallback& f = State();
    MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
    // Compares with what the previous call stored, so it has to run before the two assignments
    // below overwrite it.
    if (mp != f.player.get() || (f.wasDead && mp && !mp->IsPlayerDie())) f.health = 1;
    f.player = mp;
    f.wasDead = mp && mp->IsPlayerDie();
}
}  // namespace

void EnemyHooks::ActivePanelShootBazoka(bool isActive) {
    if (activePanelShootBazoka) return activePanelShootBazoka(isActive);
    if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) return hud->ActivePanelShootBazoka(isActive);
    // Logged once; the flag stays set until Reset, so repeated calls do not flood the log.
    if (!State().warnedPanel) Log::Info("[EnemyHooks] no gameplay panel for the shoot-bazooka panel; skipping");
    State().warnedPanel = true;
}

void EnemyHooks::ActiveBazooka(bool isActive) {
    if (activeBazooka) return activeBazooka(isActive);
    if (ControllerPlayer* cp = PlayerManager::GetPlayer<ControllerPlayer>()) return cp->ActiveBazooka(isActive);
    if (!State().warnedBazooka) Log::Info("[EnemyHooks] no player to put the launcher away; skipping");
    State().warnedBazooka = true;
}

void EnemyHooks::TakeDamagePlayer(float damage01, std::function<void()> acDie) {
    if (takeDamagePlayer) return takeDamagePlayer(damage01, std::move(acDie));
    if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>(); hud && hud->HealthPlayerUI)
        return hud->HealthPlayerUI->TakeDamage(damage01, acDie);
    RefillForPlayer();
    Fallback& f = State();
    f.health -= damage01;
    // The margin absorbs rounding left over from repeated subtraction. Hits of 0.25 bring a full
    // bar to 0 on the fourth.
    if (f.health <= 0.01f) {
        f.health = 0;
        if (acDie) acDie();
        // Marks the bar as used up even when there is no callback, so the next call that finds the
        // player alive refills it.
        f.wasDead = true;
    }
}

float EnemyHooks::FallbackPlayerHealth() {
    // Reading also refills, so a revived player shows 1 before taking any new hit.
    RefillForPlayer();
    return State().health;
}

void EnemyHooks::Reset() {
    activePanelShootBazoka = nullptr;
    takeDamagePlayer = nullptr;
    activeBazooka = nullptr;
    State() = Fallback{};
}

}  // namespace vorn
