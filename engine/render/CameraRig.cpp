/*
 * Poses virtual cameras and steers the real camera from the live one. VirtualCamera::UpdatePose
 * writes its follow and look-at pose into its own transform, asking an active FollowBody on the
 * same object for it if there is one. CameraBrain::ManualUpdate reads that pose back and applies
 * it, or a mix with the outgoing pose, to its own object. The brain does not refresh poses, so
 * UpdatePose has to run before it in a frame. RenderWorld holds what they share: the camera and
 * brain lists and the activation counter.
 */
#include "engine/render/CameraRig.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace vorn {

VORN_COMPONENT(VirtualCamera)
VORN_COMPONENT(CameraBrain)
VORN_COMPONENT(VirtualCameraCycle)
VORN_COMPONENT(FollowBody)

CameraPose CameraPose::Lerp(const CameraPose& a, const CameraPose& b, float t) {
    return {Vector3::LerpUnclamped(a.position, b.position, t), Quaternion::SlerpUnclamped(a.rotation, b.rotation, t),
            a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

void VirtualCamera::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow_)
        .Field("lookAt", &VirtualCamera::lookAt_)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("fieldOfView", &VirtualCamera::fieldOfView);
    r.Method("Prioritize", &VirtualCamera::Prioritize);
}

void VirtualCamera::OnEnable() {
    RenderWorld& w = RenderWorld::Get();
    // A larger number means activated later; Prioritize draws from the same counter, so the two
    // kinds of stamp stay comparable.
    activation_ = w.nextActivation++;
    w.virtualCameras.push_back(this);
}

void VirtualCamera::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->virtualCameras, this);
}

// Leaves `priority` alone, so a live camera with a higher one still wins.
void VirtualCamera::Prioritize() {
    if (isLive()) activation_ = RenderWorld::Get().nextActivation++;
}

CameraPose VirtualCamera::UpdatePose() {
    Transform* t = transform();
    FollowBody* body = GetComponent<FollowBody>();
    if (Transform* f = follow_.get()) {
        if (body && body->isActiveAndEnabled()) {
            Vector3 p;
            Quaternion q;
            body->Place(f, Time::deltaTime(), p, q);
            t->SetPositionAndRotation(p, q);
        } else {
            // Rigid copy: with offset (0, 2, -5) and an unrotated target at (10, 0, 0) the camera
            // lands at (10, 2, -5). An active FollowBody bypasses followOffset altogether.
            t->SetPositionAndRotation(f->position() + f->rotation() * followOffset, f->rotation());
        }
    }
    // Has to come after the follow step: the direction is measured from the new position and
    // replaces the followed rotation. Closer than about 1e-5 units there is no usable direction,
    // so the rotation stays.
    if (Transform* l = lookAt_.get()) {
        const Vector3 d = l->position() - t->position();
        if (d.sqrMagnitude() > 1e-10f) t->SetRotation(Quaternion::LookRotation(d));
    }
    return pose();
}

CameraPose VirtualCamera::pose() const { return {transform()->position(), transform()->rotation(), fieldOfView}; }

// Asks RenderWorld for its current choice, not a brain for its `live_`, so it can turn true before
// a brain has stepped to this camera.
bool VirtualCamera::isLiveInBrain() const {
    auto* w = Runtime::Current().FindModule<RenderWorld>();
    return w && w->LiveVirtualCamera() == this;
}

// ---- follow body ------------------------------------------------------------------------------

namespace {
// Rate of a damping given as the time to close 99 % of a gap.
constexpr float kClose99 = 4.6051702f;  // -ln(0.01)

// One frame of de/dt = -rate * e - v for a lag e behind a target moving at v: exact for a
// target moving steadily through the frame, so big and small frames agree.
float DampLag(float lag, float velocity, float seconds, float dt) {
    // With zero velocity, a lag of 1 and seconds = dt = 0.15 leaves 0.01. At a steady 3 units/s
    // the lag settles at -velocity / rate, about 0.098 units behind.
    if (seconds <= 0) return 0;
    const float rate = kClose99 / seconds;
    const float settle = velocity / rate;
    return (lag + settle) * std::exp(-rate * dt) - settle;
}

// A rotation as its axis times its angle in radians (the short way), and back. From the
// components directly: acos of w loses small per-frame angles in float.
Vector3 RotationVector(const Quaternion& q) {
    Vector3 v(q.x, q.y, q.z);
    float w = q.w;
    // q and -q are the same rotation; flipping to w >= 0 keeps the angle within 0..pi, the short
    // way.
    if (w < 0) {
        v = -v;
        w = -w;
    }
    const float s = v.magnitude();
    // For tiny angles the sine of the half angle equals the half angle, so doubling v is enough
    // and avoids dividing by almost zero.
    if (s < 1e-12f) return v * 2.0f;
    return v / s * (2 * std::atan2(s, w));
}
Quaternion FromRotationVector(const Vector3& v) {
    const float a = v.magnitude();
    return a < 1e-9f ? Quaternion::identity : Quaternion::AngleAxis(a * Mathf::Rad2Deg, v / a);
}
// Exponential approach to a target taken as fixed for the frame. With dt = 0 it returns `current`,
// unless seconds is 0, which jumps straight to the target.
float Approach(float current, float target, float seconds, float dt) {
    if (seconds <= 0) return target;
    return target + (current - target) * std::exp(-kClose99 / seconds * dt);
}
}  // namespace

void FollowBody::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("cameraDistance", &FollowBody::cameraDistance)
        .Field("shoulderOffset", &FollowBody::shoulderOffset)
        .Field("verticalArmLength", &FollowBody::verticalArmLength)
        .Field("damping", &FollowBody::damping)
        .Field("rotationDamping", &FollowBody::rotationDamping)
        .Field("cameraCollision", &FollowBody::cameraCollision)
        .Field("cameraRadius", &FollowBody::cameraRadius)
        .Field("collisionLayers", &FollowBody::collisionLayers)
        .Field("pullInTime", &FollowBody::pullInTime)
        .Field("easeOutTime", &FollowBody::easeOutTime);
    r.Method("Snap", &FollowBody::Snap);
}

void FollowBody::Place(Transform* target, float dt, Vector3& position, Quaternion& rotation) {
    const Vector3 at = target->position();
    const Quaternion turn = target->rotation();
    // Consecutive updates differ by 1 and a repeat within one frame by 0; a larger gap means at
    // least one frame was missed, and the stored lag is stale.
    const long frame = Time::frameCount();
    // Fresh after a pause in the updates (disabled, not followed) or on a new target.
    const bool fresh = !valid_ || target != target_.get() || frame - lastFrame_ > 1;
    if (fresh) {
        pivot_ = at;
        rot_ = turn;
    } else if (dt > 0) {
        // Lags in the target's frame, per axis.
        const Quaternion inv = Quaternion::Inverse(turn);
        const Vector3 lag = inv * (pivot_ - lastTarget_);
        // The target's movement since the last step, turned into its present axes so that each
        // axis gets its own damping. The division relies on the dt > 0 branch.
        const Vector3 vel = inv * (at - lastTarget_) / dt;
        const Vector3 next(DampLag(lag.x, vel.x, damping.x, dt), DampLag(lag.y, vel.y, damping.y, dt),
                           DampLag(lag.z, vel.z, damping.z, dt));
        pivot_ = at + turn * next;
        if (rotationDamping > 0) {
            const Vector3 rlag =
                RotationVector(Quaternion::Inverse(lastRot_) * rot_);  // at the frame's start
            // Both the old lag and the spin are expressed in the target's previous frame, so
            // DampLag can combine them axis by axis; the remaining lag is then applied on top of
            // the new rotation.
            const Vector3 spin = RotationVector(Quaternion::Inverse(lastRot_) * turn) / dt;
            const Vector3 rnext(DampLag(rlag.x, spin.x, rotationDamping, dt),
                                DampLag(rlag.y, spin.y, rotationDamping, dt),
                                DampLag(rlag.z, spin.z, rotationDamping, dt));
            // rot_ feeds into the next frame's lag, so without normalising, rounding errors would
            // build up.
            rot_ = Quaternion::Normalize(turn * FromRotationVector(rnext));
        } else {
            rot_ = turn;
        }
    } else {
        // Stopped clock: the lag holds, riding with the target.
        pivot_ = at + turn * (Quaternion::Inverse(lastRot_) * (pivot_ - lastTarget_));
        rot_ = turn * (Quaternion::Inverse(lastRot_) * rot_);
    }
    // Stored only now, because the branches above still need the previous target pose. The next
    // call measures movement and lag from these values.
    valid_ = true;
    target_ = target;
    lastFrame_ = frame;
    lastTarget_ = at;
    lastRot_ = turn;

    // Collision below changes only `hand` and `wanted`, never pivot_, so hitting a wall does not
    // disturb the damping state.
    const Vector3 shoulder = pivot_ + rot_ * shoulderOffset;
    Vector3 hand = shoulder + rot_ * (Vector3::up * verticalArmLength);
    const Vector3 back = rot_ * Vector3::back;
    float wanted = std::max(cameraDistance, 0.0f);
    collided_ = false;
    if (cameraCollision && cameraRadius > 0) {
        RaycastHit hit;
        // The hand first (a shoulder against a wall), then the arm behind it.
        const Vector3 toHand = hand - pivot_;
        const float reach = toHand.magnitude();
        // The length test also guards the division by `reach`; with no shoulder or arm offset the
        // hand sits on the pivot and needs no sweep.
        if (reach > 1e-4f && Physics::SphereCast(pivot_, cameraRadius, toHand / reach, hit, reach,
                                                 collisionLayers, QueryTriggerInteraction::Ignore)) {
            hand = pivot_ + toHand / reach * hit.distance;
            collided_ = true;
        }
        // Starts from the hand as already pulled in, so the order of the two sweeps matters.
        if (wanted > 1e-4f && Physics::SphereCast(hand, cameraRadius, back, hit, wanted, collisionLayers,
                                                  QueryTriggerInteraction::Ignore)) {
            wanted = hit.distance;
            collided_ = true;
        }
    }
    // A fresh start takes the collided length at once. Otherwise only the arm length is eased, not
    // the hand: going from 2 back to 4.5 with easeOutTime 0.4 reaches 4.475 after 0.4 s.
    if (fresh)
        distance_ = wanted;
    else
        distance_ = wanted < distance_ ? Approach(distance_, wanted, pullInTime, dt)
                                       : Approach(distance_, wanted, easeOutTime, dt);
    position = hand + back * distance_;
    rotation = rot_;
}

// ---- brain ------------------------------------------------------------------------------------

void CameraBlend::Reflect(StructReflector<CameraBlend>& r) {
    r.Field("from", &CameraBlend::from)
        .Field("to", &CameraBlend::to)
        .Field("time", &CameraBlend::time)
        .Field("style", &CameraBlend::style);
}

void CameraBrain::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("defaultBlendTime", &CameraBrain::defaultBlendTime)
        .Field("defaultBlendStyle", &CameraBrain::defaultBlendStyle)
        .Field("customBlends", &CameraBrain::customBlends);
}

void CameraBrain::BlendBetween(const VirtualCamera* from, const VirtualCamera* to, float& time,
                               BlendStyle& style) const {
    time = defaultBlendTime;
    style = defaultBlendStyle;
    const std::string& a = from ? from->gameObject()->name() : std::string();
    const std::string& b = to ? to->gameObject()->name() : std::string();
    int best = 0;
    for (const CameraBlend& c : customBlends) {
        const bool fromAny = c.from == "*", toAny = c.to == "*";
        if ((!fromAny && c.from != a) || (!toAny && c.to != b)) continue;
        // Ranks: 1 for two wildcards, 2 for a named source, 3 for a named target, 4 for both. The
        // strict comparison keeps the earlier entry on a tie, and starting from 0 lets even "*" to
        // "*" override the default.
        const int rank = (fromAny ? 0 : 1) + (toAny ? 0 : 2) + 1;
        if (rank > best) {
            best = rank;
            time = c.time;
            style = c.style;
        }
    }
    // Makes the two ways of asking for a cut agree: either the Cut style or a time not above 0
    // yields both.
    if (style == BlendStyle::Cut || !(time > 0)) {
        time = 0;
        style = BlendStyle::Cut;
    }
}

void CameraBrain::OnEnable() { RenderWorld::Get().brains.push_back(this); }
void CameraBrain::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->brains, this);
}

float CameraBrain::blendProgress() const {
    // A zero duration counts as finished, which also avoids dividing by it.
    if (!blending_ || blendDuration_ <= 0) return 1;
    return Mathf::Clamp01(blendElapsed_ / blendDuration_);
}

void CameraBrain::Apply(const CameraPose& p) {
    transform()->SetPositionAndRotation(p.position, p.rotation);
    if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = p.fieldOfView;
}

void CameraBrain::ManualUpdate(float dt) {
    RenderWorld& w = RenderWorld::Get();
    VirtualCamera* best = w.LiveVirtualCamera();
    // Clearing live_ means the next camera to go live cuts in instead of blending.
    if (!best) {
        // Nothing live: the camera holds where it is.
        live_ = nullptr;
        from_ = nullptr;
        blending_ = false;
        return;
    }
    if (best != live_.get()) {
        // A destroyed outgoing camera can leave live_ null in mid-blend; blending_ still tells
        // that there is a picture to blend from.
        const bool hadLive = live_.get() != nullptr || blending_;
        float duration;
        BlendStyle style;
        BlendBetween(live_.get(), best, duration, style);
        if (hadLive && duration > 0) {
            // From the pose on screen now: the outgoing camera, or the blend in progress.
            from_ = blending_ ? nullptr : live_;
            const Camera* cam = GetComponent<Camera>();
            fromPose_ = {transform()->position(), transform()->rotation(), cam ? cam->fieldOfView : 60};
            blending_ = true;
            blendElapsed_ = 0;
            blendDuration_ = duration;
            blendStyle_ = style;
        } else {
            blending_ = false;
            from_ = nullptr;
        }
        live_ = best;
    } else if (blending_) {
        blendElapsed_ += dt;
    }
    const CameraPose target = best->pose();
    if (!blending_) {
        Apply(target);
        return;
    }
    // A source that is still live keeps moving during the blend; once it is not, its last pose
    // stays in use.
    if (VirtualCamera* f = from_.get(); f && f->isLive()) fromPose_ = f->pose();
    const float u = blendProgress();
    if (u >= 1 - 1e-5f) {  // frame times rarely sum to the blend time exactly
        blending_ = false;
        from_ = nullptr;
        Apply(target);
        return;
    }
    // Smoothstep, with zero slope at both ends: u = 0.25 gives 0.156, u = 0.5 gives 0.5. Linear
    // uses u as it is.
    const float k = blendStyle_ == BlendStyle::EaseInOut ? u * u * (3 - 2 * u) : u;
    Apply(CameraPose::Lerp(fromPose_, target, k));
}

void VirtualCameraCycle::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("cameras", &VirtualCameraCycle::cameras).Field("holdSeconds", &VirtualCameraCycle::holdSeconds);
}

void VirtualCameraCycle::OnEnable() {
    elapsed_ = 0;
    started_ = false;
    // Ticks just before the brain so the switch shows this frame.
    Ref<VirtualCameraCycle> self(this);
    // The callback holds a Ref and checks it, so a tick after the component is gone does nothing.
    system_ = Runtime::Current().AddSystem(FramePhase::LateUpdate, RenderWorld::kBrainOrder - 1, [self] {
        if (VirtualCameraCycle* c = self.get()) c->Step(Time::deltaTime());
    });
}

void VirtualCameraCycle::OnDisable() {
    if (system_) Runtime::Current().RemoveSystem(system_);
    system_ = 0;
}

void VirtualCameraCycle::Step(float dt) {
    if (cameras.empty() || holdSeconds <= 0) return;
    // The first step only shows camera 0; its hold time starts counting with the next step.
    if (!started_) {
        started_ = true;
        index_ = 0;
        if (VirtualCamera* v = cameras[0].get()) v->Prioritize();
        return;
    }
    elapsed_ += dt;
    if (elapsed_ < holdSeconds) return;
    elapsed_ = 0;
    // The modulo wraps to the start and keeps the index in range if the list has shrunk. An empty
    // entry still takes its turn, leaving the current shot up for another hold.
    index_ = (index_ + 1) % (int)cameras.size();
    if (VirtualCamera* v = cameras[index_].get()) v->Prioritize();
}

}  // namespace vorn
