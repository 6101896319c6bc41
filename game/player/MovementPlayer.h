// MovementPlayer: the component on the player's root object that moves the character and
// carries its death and the operations that place it at a spot.
//
// Stand-in for the flow: only the operations the game controller, the boxes and the jetpack
// shortcut call, with bodies just large enough for the flow to run. The player's own work
// replaces this class; the operations below keep their names and meaning.
//   if (auto* mp = PlayerManager::GetPlayer<MovementPlayer>(); mp && !mp->IsPlayerDie()) mp->Die(true);
#pragma once

#include "engine/physics/CharacterController.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class MovementPlayer : public TickBehaviour {
public:
    Ref<CharacterController> characterController;
    Vector3 velocity;
    bool isJetpack = false;
    float timeJetpack = 0;  // seconds of flight asked by the last Jetpack call

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The one test for a dead player.
    bool IsPlayerDie() const { return isDie_; }
    // Kills the player; with panelRevive the death spot and facing go to the map's revive spot.
    void Die(bool panelRevive);
    // Fresh player at a spawn: stops jetpack flight and speed-up, faces angleYPlayer, idle.
    void ResetPlayer(float angleYPlayer);
    // Root position = the target's, facing its yaw.
    void PlayerTeleport(Transform* targetTele);
    // Root position = pos, facing angleYPlayer (car and helicopter rides).
    void SetMoveBusOrHelocopter(const Vector3& pos, float angleYPlayer);
    // Jetpack flight for that long (restarts it if running).
    void Jetpack(float time);
    void StopJetpack();
    bool IsJetpack() const { return isJetpack; }
    // Body yaw the player faces, in degrees.
    float angleYPlayer = 0;

    void ReplayAfterDeath();

    static void Reflect(Reflector& r);

private:
    void SetRotateAndAngleCam(float angleY);
    bool isDie_ = false;
};

}  // namespace vorn
