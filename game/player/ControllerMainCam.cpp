#include "game/player/ControllerMainCam.h"

namespace vorn {

void ControllerMainCam::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("virtualCameraFollowPlayer", &ControllerMainCam::virtualCameraFollowPlayer);
}

void ControllerMainCam::Awake() {
    TickBehaviour::Awake();
    stored() = this;
    DontDestroyOnLoad(gameObject());
    cameraBrain = GetComponent<CameraBrain>();
}

void ControllerMainCam::SetFollowAndTimeChangeCam(Transform* targetFollow, float timeChangeCam) {
    if (virtualCameraFollowPlayer) virtualCameraFollowPlayer->SetFollow(targetFollow);
    if (cameraBrain) cameraBrain->SetDefaultBlendTime(timeChangeCam);
}

VORN_COMPONENT(ControllerMainCam)

}  // namespace vorn
