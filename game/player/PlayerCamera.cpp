#include "game/player/PlayerCamera.h"

#include "game/flow/PlayerManager.h"
#include "game/player/ControllerMainCam.h"

namespace vorn {

void PlayerCamera::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("camTarget", &PlayerCamera::camTarget);
}

void PlayerCamera::OnEnable() {
    TickBehaviour::OnEnable();
    PlayerManager::Register(this);
}

void PlayerCamera::OnDisable() {
    TickBehaviour::OnDisable();
    PlayerManager::Unregister(this);
}

void PlayerCamera::Start() {
    if (ControllerMainCam::isInitialized() && camTarget)
        ControllerMainCam::Instance()->SetFollowAndTimeChangeCam(camTarget.get(), 0.5f);
}

void PlayerCamera::SetRotCamFirstGame(float rotateCam) {
    if (camTarget) camTarget->gameObject()->SetActive(true);
    SetRotCamPlayer(rotateCam);
}

void PlayerCamera::SetRotCamPlayer(float rotateCam) {
    if (camTarget) camTarget->SetEulerAngles(Vector3(camTarget->eulerAngles().x, rotateCam, 0));
}

VORN_COMPONENT(PlayerCamera)

}  // namespace vorn
