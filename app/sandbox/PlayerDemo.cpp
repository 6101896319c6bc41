/*
 * Starts play directly in the demo course and lets a trigger pad launch the jetpack through the
 * HUD. The pad depends on the panel that the start coroutine shows, since the booster is reached
 * through it.
 */
#include "app/sandbox/PlayerDemo.h"

#include "engine/physics/Collider.h"
#include "framework/ui/UIManager.h"
#include "game/flow/ControllerGame.h"
#include "game/flow/PlayerManager.h"
#include "game/player/MovementPlayer.h"
#include "game/ui/GamePlayPanel.h"

namespace vorn {

void PlayerDemoStart::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("spawn", &PlayerDemoStart::spawn);
}

void PlayerDemoStart::Start() { StartCoroutine(IEStart(), "IEStart"); }

Routine PlayerDemoStart::IEStart() {
    // The managers of the scene come up in this frame; play starts on the next.
    co_await NextFrame();
    UIManager::ShowPanel<GamePlayPanel>(0);
    if (ControllerGame* game = ControllerGame::Current()) {
        game->GameState = GameState::Playing;
        // Without a spawn point the player starts at this component's own transform.
        game->InitPlayer(spawn ? spawn.get() : transform(), false);
    }
}

void JetpackPad::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    MovementPlayer* mp = PlayerManager::GetPlayer<MovementPlayer>();
    GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>();
    // A dead or already flying player is ignored, as is a touch before the HUD exists.
    if (!mp || mp->IsPlayerDie() || mp->IsJetpack() || !hud || !hud->Jetpack) return;
    hud->Jetpack->JetpackBooster();
}

VORN_COMPONENT(PlayerDemoStart)
VORN_COMPONENT(JetpackPad)

}  // namespace vorn
