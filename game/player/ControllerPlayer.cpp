#include "game/player/ControllerPlayer.h"

#include "game/flow/PlayerManager.h"

namespace vorn {

void ControllerPlayer::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("shield", &ControllerPlayer::shield);
}

void ControllerPlayer::Awake() {
    TickBehaviour::Awake();
    if (shield) shield->SetActive(false);
}

void ControllerPlayer::OnEnable() {
    TickBehaviour::OnEnable();
    PlayerManager::Register(this);
}

void ControllerPlayer::OnDisable() {
    TickBehaviour::OnDisable();
    PlayerManager::Unregister(this);
}

bool ControllerPlayer::IsShield() const { return shield && shield->activeSelf(); }

void ControllerPlayer::ActiveShield(bool isActive) {
    if (shield) shield->SetActive(isActive);
}

VORN_COMPONENT(ControllerPlayer)

}  // namespace vorn
