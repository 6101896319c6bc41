#include "game/player/MovementPlayer.h"

#include "game/flow/ControllerGame.h"
#include "game/flow/ControllerMap.h"
#include "game/flow/PlayerManager.h"

namespace vorn {

void MovementPlayer::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("characterController", &MovementPlayer::characterController);
    r.Method("ReplayAfterDeath", &MovementPlayer::ReplayAfterDeath);
}

// Until the death popups exist, a death restarts at the last checkpoint.
void MovementPlayer::ReplayAfterDeath() {
    if (ControllerGame* g = ControllerGame::Current()) g->ReplayGame(false);
}

void MovementPlayer::Awake() {
    TickBehaviour::Awake();
    if (!characterController) characterController = GetComponent<CharacterController>();
}

void MovementPlayer::OnEnable() {
    TickBehaviour::OnEnable();
    PlayerManager::Register(this);
}

void MovementPlayer::OnDisable() {
    TickBehaviour::OnDisable();
    PlayerManager::Unregister(this);
}

void MovementPlayer::Die(bool panelRevive) {
    if (isDie_) return;
    isDie_ = true;
    StopJetpack();
    if (panelRevive)
        if (ControllerMap* map = ControllerMap::Current(); map && map->TransReviveGame) {
            map->TransReviveGame->SetPosition(transform()->position());
            map->TransReviveGame->SetEulerAngles(Vector3(0, angleYPlayer, 0));
        }
    Invoke("ReplayAfterDeath", 1.5f);
}

void MovementPlayer::ResetPlayer(float angleY) {
    StopJetpack();
    SetRotateAndAngleCam(angleY);
}

void MovementPlayer::PlayerTeleport(Transform* targetTele) {
    if (!targetTele) return;
    transform()->SetPosition(targetTele->position());
    SetRotateAndAngleCam(targetTele->eulerAngles().y);
}

void MovementPlayer::SetMoveBusOrHelocopter(const Vector3& pos, float angleY) {
    transform()->SetPosition(pos);
    SetRotateAndAngleCam(angleY);
}

void MovementPlayer::Jetpack(float time) {
    StopJetpack();
    isJetpack = true;
    timeJetpack = time;
}

void MovementPlayer::StopJetpack() {
    isJetpack = false;
    timeJetpack = 0;
}

void MovementPlayer::SetRotateAndAngleCam(float angleY) { angleYPlayer = angleY; }

VORN_COMPONENT(MovementPlayer)

}  // namespace vorn
