// ControllerGame: the single controller of play. It owns GameState, loads the chosen mode's
// scene behind the curtain and places a fresh player at the current checkpoint, respawns
// after a death (replay at a checkpoint, or revive on the spot), teleports the player, moves
// him into and out of vehicles, and resets or advances a mode. Created once from the
// "Loading" templates and kept across scene loads.
//   ControllerGame::Instance()->LoadMode(1);                  // scene "M1", then Playing
//   if (ControllerGame::State() == GameState::Pause) return;  // moving parts hold
#pragma once

#include <functional>

#include "framework/core/Singleton.h"
#include "game/flow/GameState.h"

namespace vorn {

class ControllerGame : public Singleton<ControllerGame> {
public:
    Ref<GameObject> playerPrefab;  // the "Player" template
    vorn::GameState GameState = vorn::GameState::None;
    float TimeShowPopupShield() const { return timeShowPopupShield_; }
    void SetTimeShowPopupShield(float t) { timeShowPopupShield_ = t; }
    float TimeShowPopupJetpack() const { return timeShowPopupJetpack_; }
    void SetTimeShowPopupJetpack(float t) { timeShowPopupJetpack_ = t; }
    CoroutineHandle corReviveGame;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The engine's per-frame call (not a scheduler tick): the key-I jetpack of --dev builds.
    void Update() override;

    void LoadMode(int idMode);
    void IncreaseMap();
    void ResetGame();
    void ResetMap();
    void ReplayGame(bool increaseCheckPoint);
    void ReviveGame();
    void IncreaseCheckpoint();
    // The current checkpoint's transform (first advancing it if asked); null without a map.
    Transform* CheckPointCurrent(bool increaseCheckPoint);
    // Replaces every registered player by a fresh one at the spot (half a unit behind it
    // with setPosPlayer). Returns the new player's root, or null without a template or spot.
    GameObject* InitPlayer(Transform* transSpawnPlayer, bool setPosPlayer);
    void PlayerTeleport(Transform* targetTele);
    void MoveBusOrHelocopter(bool moveIn, Transform* transSpawnPlayer, Transform* targetFollow);
    void LoadSceneAsync(std::function<void()> complete);
    void SetGameState(vorn::GameState gameState) { GameState = gameState; }
    void SetPosPrefabPlayer(const Vector3& posSpawn);

    // Routines, public for the vehicle items that start them directly.
    Routine IELoadScenePlayGame();
    Routine IEReviveGame();
    Routine IETeleport(Ref<Transform> targetTele);
    Routine IEMoveBusOrHelocopter(bool moveIn, Ref<Transform> transSpawnPlayer);
    Routine IELoadSceneAsync(std::function<void()> complete);

    // The controller of this run without an error line when there is none (menu tests,
    // level objects in a bare scene).
    static ControllerGame* Current();
    // Its state; None when there is no controller.
    static vorn::GameState State();
    static bool IsPause() { return State() == vorn::GameState::Pause; }

    // Keyboard developer shortcuts (key I: 10 s of jetpack), switched on by --dev.
    static inline bool devShortcuts = false;

    static void Reflect(Reflector& r);

private:
    // Shows the curtain over IELoadScenePlayGame and runs `complete` when it lifts.
    void ShowCurtainAndLoad(std::function<void()> complete);
    float timeShowPopupShield_ = 0;
    float timeShowPopupJetpack_ = 0;
};

}  // namespace vorn
