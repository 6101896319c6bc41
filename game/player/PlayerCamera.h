// PlayerCamera: owns the point the follow camera takes its place and view from (camTarget, a
// child of the player) and turns it with the camera track-pad: dragging up lowers the pitch
// (the view tilts up), dragging right turns the view right. Pitch stays in clampCam.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class PlayerCamera : public TickBehaviour {
public:
    float sensitivityCam = 15;
    Ref<Transform> camTarget;
    Vector2 clampCam{-80, 70};
    Vector2 tempCamTarget;  // pitch (x), yaw (y)

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void PlayerRotation(Vector2 input);
    void SetRotCamPlayer(float rotateCam);
    // Activates camTarget's object and turns it to the spawn's yaw.
    void SetRotCamFirstGame(float rotateCam);
    Transform* GetCamTarget() const { return camTarget.get(); }

    static void Reflect(Reflector& r);

private:
    // The last look PlayerRotation wrote, and the target's version just after.
    Ref<Transform> writtenTarget_;
    uint32_t writtenVersion_ = 0;
    Vector2 writtenLook_;
    Routine IEWaitTrackPad();
    Routine IEFollowCamTarget();
};

}  // namespace vorn
