#include "engine/render/CameraRig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace vorn {

VORN_COMPONENT(VirtualCamera)
VORN_COMPONENT(CameraBrain)
VORN_COMPONENT(VirtualCameraCycle)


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
    activation_ = w.nextActivation++;
    w.virtualCameras.push_back(this);
}

void VirtualCamera::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->virtualCameras, this);
}

void VirtualCamera::Prioritize() {
    if (isLive()) activation_ = RenderWorld::Get().nextActivation++;
}

CameraPose VirtualCamera::UpdatePose() {
    Transform* t = transform();
    if (Transform* f = follow_.get()) t->SetPositionAndRotation(f->position() + f->rotation() * followOffset, f->rotation());
    if (Transform* l = lookAt_.get()) {
        const Vector3 d = l->position() - t->position();
        if (d.sqrMagnitude() > 1e-10f) t->SetRotation(Quaternion::LookRotation(d));
    }
    return pose();
}

CameraPose VirtualCamera::pose() const { return {transform()->position(), transform()->rotation(), fieldOfView}; }

bool VirtualCamera::isLiveInBrain() const {
    auto* w = Runtime::Current().FindModule<RenderWorld>();
    return w && w->LiveVirtualCamera() == this;
}

void CameraBrain::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("defaultBlendTime", &CameraBrain::defaultBlendTime).Field("defaultBlendStyle", &CameraBrain::defaultBlendStyle);
}

void CameraBrain::OnEnable() { RenderWorld::Get().brains.push_back(this); }
void CameraBrain::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<RenderWorld>()) RenderWorld::Remove(w->brains, this);
}

float CameraBrain::blendProgress() const {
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
    if (!best) {
        // Nothing live: the camera holds where it is.
        live_ = nullptr;
        from_ = nullptr;
        blending_ = false;
        return;
    }
    if (best != live_.get()) {
        const bool hadLive = live_.get() != nullptr || blending_;
        const float duration = defaultBlendStyle == BlendStyle::Cut ? 0 : defaultBlendTime;
        if (hadLive && duration > 0) {
            // From the pose on screen now: the outgoing camera, or the blend in progress.
            from_ = blending_ ? nullptr : live_;
            const Camera* cam = GetComponent<Camera>();
            fromPose_ = {transform()->position(), transform()->rotation(), cam ? cam->fieldOfView : 60};
            blending_ = true;
            blendElapsed_ = 0;
            blendDuration_ = duration;
            blendStyle_ = defaultBlendStyle;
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
    if (VirtualCamera* f = from_.get(); f && f->isLive()) fromPose_ = f->pose();
    const float u = blendProgress();
    if (u >= 1 - 1e-5f) {  // frame times rarely sum to the blend time exactly
        blending_ = false;
        from_ = nullptr;
        Apply(target);
        return;
    }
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
    if (!started_) {
        started_ = true;
        index_ = 0;
        if (VirtualCamera* v = cameras[0].get()) v->Prioritize();
        return;
    }
    elapsed_ += dt;
    if (elapsed_ < holdSeconds) return;
    elapsed_ = 0;
    index_ = (index_ + 1) % (int)cameras.size();
    if (VirtualCamera* v = cameras[index_].get()) v->Prioritize();
}

}  // namespace vorn
