// Camera rig: virtual cameras that say where a camera should be, and a brain on the real
// camera that follows the live one, blending ease-in-out when the live camera changes.
//   vcam->SetFollow(player->Find("CamTarget"));   // position and rotation of the target,
//   vcam->followOffset = {0, 2, -5};              // offset in the target's frame
//   brain->SetDefaultBlendTime(0.5f);             // 0 = cut
// A FollowBody beside a virtual camera replaces the rigid copy with a damped third-person arm
// that keeps in front of walls. Brains blend pairs of cameras (by object name, "*" for any)
// their own way: {"from": "CamFollow", "to": "CamCar", "time": 0, "style": "Cut"}.
// Live camera: the highest priority among live virtual cameras; on equal priority the most
// recently activated. The brain runs after all other LateUpdate work.
#pragma once

#include "engine/core/TypeOf.h"

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/physics/LayerMask.h"

namespace vorn {

class Camera;

struct CameraPose {
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;
    static CameraPose Lerp(const CameraPose& a, const CameraPose& b, float t);
};

class VirtualCamera final : public Behaviour {
public:
    int priority = 10;
    Vector3 followOffset;  // in the follow target's frame
    float fieldOfView = 60;

    Transform* follow() const { return follow_.get(); }
    void SetFollow(Transform* t) { follow_ = t; }
    Transform* lookAt() const { return lookAt_.get(); }
    void SetLookAt(Transform* t) { lookAt_ = t; }
    int Priority() const { return priority; }
    void SetPriority(int p) { priority = p; }
    // Moves it to the top of its priority group, as if just activated.
    void Prioritize();

    // The pose for this frame (also written to the virtual camera's own transform, so a lost
    // target leaves it where it was).
    CameraPose UpdatePose();
    CameraPose pose() const;
    long activationOrder() const { return activation_; }
    bool isLiveInBrain() const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    Ref<Transform> follow_;
    Ref<Transform> lookAt_;
    long activation_ = 0;
};

// Third-person arm for the virtual camera on the same object: from the follow target out to
// `shoulderOffset`, up `verticalArmLength`, then `cameraDistance` back along the target's
// forward, looking the way the target looks. Dampings are the seconds it takes to close 99 %
// of a gap (0: rigid); position damping is per axis of the target's frame. Both are
// integrated exactly over the frame, so the camera moves the same at any frame rate.
// Camera collision: a sphere of `cameraRadius` swept from the target out along the arm
// against `collisionLayers` (triggers aside) brings the camera in front of what it hits,
// over `pullInTime`, and lets it back out over `easeOutTime`.
//   {"type": "VirtualCamera", "follow": "Player/CamTarget"},
//   {"type": "FollowBody", "cameraDistance": 4.5, "verticalArmLength": 1.6, "damping": [0.15, 0.15, 0.15],
//    "collisionLayers": ["Default", "Ground"]}
class FollowBody final : public Behaviour {
public:
    float cameraDistance = 4.5f;
    Vector3 shoulderOffset;
    float verticalArmLength = 0;
    Vector3 damping = {0.15f, 0.15f, 0.15f};
    float rotationDamping = 0;
    bool cameraCollision = true;
    float cameraRadius = 0.2f;
    LayerMask collisionLayers = ~(1 << 2);  // all but "Ignore Raycast"
    float pullInTime = 0;
    float easeOutTime = 0.4f;

    // The camera pose for `target` this frame; the first step after a pause, a new target or
    // Snap() takes the target's pose undamped.
    void Place(Transform* target, float deltaTime, Vector3& position, Quaternion& rotation);
    void Snap() { valid_ = false; }
    // Arm length behind the hand after collision, and whether something shortens it now.
    float currentDistance() const { return distance_; }
    bool isCollided() const { return collided_; }

    void OnEnable() override { Snap(); }
    static void Reflect(Reflector& r);

private:
    Ref<Transform> target_;
    bool valid_ = false;
    long lastFrame_ = 0;
    Vector3 pivot_, lastTarget_;
    Quaternion rot_, lastRot_;
    float distance_ = 0;
    bool collided_ = false;
};

enum class BlendStyle { Cut, EaseInOut, Linear };

// How a brain blends from one camera to another, by the cameras' object names ("*": any).
struct CameraBlend {
    std::string from = "*";
    std::string to = "*";
    float time = 2;
    BlendStyle style = BlendStyle::EaseInOut;
    static void Reflect(StructReflector<CameraBlend>& r);
};

class CameraBrain final : public Behaviour {
public:
    float defaultBlendTime = 2;
    BlendStyle defaultBlendStyle = BlendStyle::EaseInOut;
    // The most specific match wins (both names, then the target's, then the source's);
    // no match: the default blend.
    std::vector<CameraBlend> customBlends;
    void BlendBetween(const VirtualCamera* from, const VirtualCamera* to, float& time,
                      BlendStyle& style) const;

    float defaultBlendTimeValue() const { return defaultBlendTime; }
    void SetDefaultBlendTime(float seconds) { defaultBlendTime = seconds < 0 ? 0 : seconds; }
    VirtualCamera* activeVirtualCamera() const { return live_.get(); }
    bool isBlending() const { return blending_; }
    // 0..1 progress of the current blend (1 when not blending).
    float blendProgress() const;

    // One step; the rig's LateUpdate system calls it for every live brain.
    void ManualUpdate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r);

private:
    void Apply(const CameraPose& p);
    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;
    CameraPose fromPose_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    float blendDuration_ = 0;
    BlendStyle blendStyle_ = BlendStyle::EaseInOut;
};

// Hands the shot to the next virtual camera of its list every `holdSeconds` (demo scenes,
// attract loops): the next camera is prioritised, so it wins among equal priorities.
class VirtualCameraCycle final : public Behaviour {
public:
    std::vector<Ref<VirtualCamera>> cameras;
    float holdSeconds = 4;

    void OnEnable() override;
    void OnDisable() override;
    void Step(float deltaTime);
    int current() const { return index_; }
    static void Reflect(Reflector& r);

private:
    float elapsed_ = 0;
    int index_ = 0;
    int system_ = 0;
    bool started_ = false;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::BlendStyle, {"Cut", vorn::BlendStyle::Cut}, {"EaseInOut", vorn::BlendStyle::EaseInOut}, {"Linear", vorn::BlendStyle::Linear})
