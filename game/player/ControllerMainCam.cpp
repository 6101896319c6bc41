/*
 * Publishes the main camera's controller through the singleton slot and passes the follow target
 * and blend time on to the camera rig, skipping either part when it is absent.
 */
#include "game/player/ControllerMainCam.h"

namespace vorn {

void ControllerMainCam::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("virtualCameraFollowPlayer", &ControllerMainCam::virtualCameraFollowPlayer);
}

void ControllerMainCam::Awake() {
    TickBehaviour::Awake();
    stored() = this;
    if (!transform()->parent()) KeepAcrossLoads(gameObject());
    cameraBrain = GetComponent<CameraBrain>();
}

void ControllerMainCam::OnDestroy() {
    TickBehaviour::OnDestroy();
    // A newer controller may already hold the slot, so it is emptied only by the one still in it.
    if (stored().get() == this) stored() = nullptr;
}

void ControllerMainCam::SetFollowAndTimeChangeCam(Transform* targetFollow, float timeChangeCam) {
    SetFollowPlayer(targetFollow);
    SetTimeChangeCam(timeChangeCam);
}

void ControllerMainCam::SetFollowPlayer(Transform* targetFollow) {
    if (virtualCameraFollowPlayer) virtualCameraFollowPlayer->SetFollow(targetFollow);
}

void ControllerMainCam::SetTimeChangeCam(float timeChangeCam) {
    if (cameraBrain) cameraBrain->SetDefaultBlendTime(timeChangeCam);
}

VORN_COMPONENT(ControllerMainCam)

}  // namespace vorn
