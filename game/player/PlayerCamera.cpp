/*
 * Turns track-pad drags into the rotation of camTarget and hands that target to the main camera.
 * Start launches two coroutines: one hooks PlayerRotation to the pad's press event, the other
 * makes the camera follow the target. tempCamTarget holds the running pitch and yaw; drags add to
 * it, while SetRotCamPlayer overwrites it, so the next drag continues from the angle set there.
 */
#include "game/player/PlayerCamera.h"

#include "framework/input/Joystick.h"
#include "framework/ui/UIManager.h"
#include "game/flow/DataManager.h"
#include "game/flow/PlayerManager.h"
#include "game/player/ColliderReach.h"
#include "game/player/ControllerMainCam.h"
#include "game/ui/GamePlayPanel.h"

namespace vorn {

void PlayerCamera::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("sensitivityCam", &PlayerCamera::sensitivityCam)
        .Field("camTarget", &PlayerCamera::camTarget)
        .Field("clampCam", &PlayerCamera::clampCam);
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
    StartCoroutine(IEWaitTrackPad(), "IEWaitTrackPad");
    StartCoroutine(IEFollowCamTarget(), "IEFollowCamTarget");
}

// The pad may not be registered yet when Start runs, so the listener is added only once
// InputManager returns one.
Routine PlayerCamera::IEWaitTrackPad() {
    co_await WaitUntil([] { return InputManager<TouchTrackPad>::GetInput() != nullptr; });
    if (TouchTrackPad* pad = InputManager<TouchTrackPad>::GetInput())
        pad->OnPressEvent.AddListener(this, [this](Vector2 v) { PlayerRotation(v); });
}

Routine PlayerCamera::IEFollowCamTarget() {
    co_await WaitForEndOfFrame();
    if (ControllerMainCam::isInitialized() && camTarget)
        ControllerMainCam::Instance()->SetFollowAndTimeChangeCam(camTarget.get(), 0.5f);
}

void PlayerCamera::PlayerRotation(Vector2 input) {
    const UtilitySettings* settings = DataManager::SettingsUtility();
    const float s = settings ? settings->Profile.Sensivity : 0.5f;
    const float dt = Time::deltaTime();
    // With s 0.5, sensitivityCam 15, dt 0.02 and input.y 10, pitch drops by 0.5 * (0.02 * 10 * 15)
    // = 1.5 degrees. Yaw below has no limit.
    tempCamTarget.x = Mathf::Clamp(tempCamTarget.x - s * (dt * input.y * sensitivityCam), clampCam.x, clampCam.y);
    tempCamTarget.y = tempCamTarget.y + s * (input.x * dt * sensitivityCam);
    if (Transform* t = camTarget.get()) {
        // The pad reports every frame, mostly no drag: the same look over an unmoved target
        // and parents would write the same rotation again.
        const Vector2 look = tempCamTarget;
        if (t != writtenTarget_.get() || t->version() != writtenVersion_ || look.x != writtenLook_.x ||
            look.y != writtenLook_.y || !detail::playerFrameCaches) {
            t->SetRotation(Quaternion::Euler(look.x, look.y, 0));
            writtenTarget_ = t;
            // Read after SetRotation, so this write does not itself count as a change on the next
            // call.
            writtenVersion_ = t->version();
            writtenLook_ = look;
        }
    }
    // Only a real drag hides the drag-to-rotate hint; zero reports leave it alone.
    if (input != Vector2::zero)
        if (GamePlayPanel* hud = UIManager::Panel<GamePlayPanel>()) hud->ActiveTutDragToRotate(false);
}

void PlayerCamera::SetRotCamPlayer(float rotateCam) {
    tempCamTarget = Vector2(20, rotateCam);
    if (camTarget) camTarget->SetRotation(Quaternion::Euler(20, rotateCam, 0));
}

void PlayerCamera::SetRotCamFirstGame(float rotateCam) {
    if (camTarget) camTarget->gameObject()->SetActive(true);
    SetRotCamPlayer(rotateCam);
}

VORN_COMPONENT(PlayerCamera)

}  // namespace vorn
