// AnimBehaviorPlayer: holds the player's state on the worn skin's model and mirrors it in a
// StateMachinePlayer, built anew on every enable. The movement component writes PlayerState
// and asks for the matching change; the machine may refuse it (ButtonPushing or Sit to
// Attack), while PlayerState keeps what was written.
//   anim->SetPlayerState(PlayerState::Run);   // PlayerState = Run, then PlayerRun()
#pragma once

#include "framework/core/FSM.h"
#include "game/player/PlayerState.h"

namespace vorn {

class AnimControllerPlayer;
class StateMachinePlayer;

class AnimBehaviorPlayer : public FSM::AIBehaviour {
public:
    AnimControllerPlayer* Controller() const;
    vorn::PlayerState PlayerState = vorn::PlayerState::None;

    void Init() override;
    void OnEnable() override;

    void PlayerIdle();
    void PlayerWalk();
    void PlayerRun();
    void PlayerJump();
    void PlayerFalling();
    void PlayerLanding();
    void PlayerLadder();
    void PlayerJetpack();
    void PlayerDie();
    void PlayerAttack();
    void PlayerButtonPushing();
    void PlayerSit();

    void SetPlayerState(vorn::PlayerState state);
    vorn::PlayerState GetStateAnim() const { return PlayerState; }

    static void Reflect(Reflector& r);

private:
    Ref<AnimControllerPlayer> controller_;
    // The machine OnEnable built: while StateMachine is still it, requests go to its states
    // directly (the movement component asks every frame, mostly for the state it is in).
    std::shared_ptr<StateMachinePlayer> own_;
};

}  // namespace vorn
