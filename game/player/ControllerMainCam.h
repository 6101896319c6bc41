// ControllerMainCam: the one camera controller of the game, on the main camera and kept
// across scene loads. It tells the rig's follow camera what to follow and the brain how long
// blends between cameras take (0 s into a vehicle camera, 0.5 s back to the player).
//   ControllerMainCam::Instance()->SetFollowAndTimeChangeCam(playerCamera->camTarget.get(), 0.5f);
#pragma once

#include "engine/render/CameraRig.h"
#include "framework/core/Singleton.h"

namespace vorn {

class ControllerMainCam : public Singleton<ControllerMainCam> {
public:
    Ref<VirtualCamera> virtualCameraFollowPlayer;
    Ref<CameraBrain> cameraBrain;

    void Awake() override;
    void OnDestroy() override;
    void SetFollowAndTimeChangeCam(Transform* targetFollow, float timeChangeCam);
    void SetFollowPlayer(Transform* targetFollow);
    void SetTimeChangeCam(float timeChangeCam);

    static void Reflect(Reflector& r);
};

}  // namespace vorn
