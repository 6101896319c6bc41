/*
 * Implements small feel effects that level designers attach to objects or trigger from code. The
 * shaker turns a ramped intensity and noise into a local rotation on each update, and its Shake
 * calls only set parameters and rewind a timer. Slow motion changes the global time scale and
 * physics step, then leaves a delayed task to restore them. The other two components turn an
 * object to match a camera's direction and pass contacts on as events after a layer check.
 */
#include "framework/components/Feel.h"

namespace vorn {

void Shaker::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("ShakeTarget", &Shaker::ShakeTarget)
        .Field("MaxAngle", &Shaker::MaxAngle)
        .Field("ShakeIntensity", &Shaker::ShakeIntensity)
        .Field("ShakeStartIntensity", &Shaker::ShakeStartIntensity)
        .Field("ShakeEndIntensity", &Shaker::ShakeEndIntensity)
        .Field("ShakeSpeed", &Shaker::ShakeSpeed)
        .Field("ShakeDuration", &Shaker::ShakeDuration)
        .Field("AwaysShaking", &Shaker::AwaysShaking);
    // The cast picks the overload without parameters, as the name alone is ambiguous.
    r.Method("Shake", static_cast<void (Shaker::*)()>(&Shaker::Shake));
}

void Shaker::Start() {
    // Each axis reads the noise from its own random offset, so the three don't move in step.
    coordX = static_cast<float>(Random::Range(-1000, 1000));
    coordY = static_cast<float>(Random::Range(-1000, 1000));
    coordZ = static_cast<float>(Random::Range(-1000, 1000));
    if (!ShakeTarget) ShakeTarget = transform();
}

// Turns noise from 0..1 into 1..-1: 0.5 gives 0, so the shake swings to both sides.
float Shaker::PerlinNoise(float coordinate, float time) {
    return 1 - 2 * Mathf::PerlinNoise(coordinate + time, coordinate + time);
}

void Shaker::OnUpdate() {
    const float i = Mathf::Clamp01(currentShakeIntensity);
    currentShakeIntensity = i;
    const float t = Time::time() * ShakeSpeed;
    // Squaring makes the shake fade softly: at half intensity, with the default strength 1 and
    // angle 5, k is 0.25 * 5 = 1.25.
    const float k = i * i * ShakeIntensity * MaxAngle;
    rotX = k * PerlinNoise(coordX, t);
    rotY = k * PerlinNoise(coordY, t);
    rotZ = k * PerlinNoise(coordZ, t);
    shakingEulerRotation = Vector3(rotX, rotY, rotZ);
    if (ShakeTarget) ShakeTarget->SetLocalEulerAngles(shakingEulerRotation);
    // Changes the intensity for the next update, using the IsShaking set by the previous one. The
    // clamp at the top removes any overshoot.
    if (AwaysShaking || IsShaking)
        StartShaking();
    else
        EndShaking();
    if (currentTime < ShakeDuration) {
        currentTime += Time::deltaTime();
        IsShaking = true;
    } else {
        IsShaking = false;
    }
}

void Shaker::Shake() {
    currentTime = 0;
    ShakeDuration = 0.5f;
}

// These values stay in the fields, so a later plain Shake() reuses all of them except the
// duration.
void Shaker::Shake(float speed, float duration, float startIntensity, float endIntensity, float maxRotationAngle,
                   float intensity) {
    currentTime = 0;
    ShakeSpeed = speed;
    ShakeDuration = duration;
    ShakeStartIntensity = startIntensity;
    ShakeEndIntensity = endIntensity;
    MaxAngle = maxRotationAngle;
    ShakeIntensity = intensity;
}

void Shaker::StartShaking() { currentShakeIntensity += ShakeStartIntensity * Time::deltaTime(); }
void Shaker::EndShaking() { currentShakeIntensity -= ShakeEndIntensity * Time::deltaTime(); }

namespace {
// Overlapping slow motions: the last call wins, so an earlier one's end does not cut it short.
unsigned slowMotionCall = 0;

Task<void> RestoreAfter(float duration, unsigned call) {
    co_await Delay(duration);
    // If a second call starts while the first is waiting, the counter moves from 1 to 2; the first
    // task wakes, sees 2 and leaves the restore to the second.
    if (call != slowMotionCall) co_return;
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(Time::configuredFixedDeltaTime());
}
}  // namespace

void SlowMotion::DoSlowMotion(float timescale, float duration) {
    Time::SetTimeScale(timescale);
    // The step shrinks with the time scale, so physics keeps about 100 steps per real second: 0.1
    // gives a step of 0.001.
    Time::SetFixedDeltaTime(timescale * 0.01f);
    if (TaskScheduler* s = TaskScheduler::Current()) s->Spawn(RestoreAfter(duration, ++slowMotionCall));
}

void AlignCamera::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("Camera", &AlignCamera::camera_).Field("IsAlignWithCamera", &AlignCamera::IsAlignWithCamera);
}

Camera* AlignCamera::GetCamera() {
    if (!camera_) camera_ = Camera::main();
    return camera_.get();
}

void AlignCamera::OnUpdate() {
    if (IsAlignWithCamera && GetCamera()) AlignWithCamera();
}

void AlignCamera::AlignWithCamera() {
    // Copies the camera's direction instead of aiming at its position, so aligned objects all stay
    // parallel.
    if (Camera* c = GetCamera()) transform()->SetForward(c->transform()->forward());
}

void OnColliderEvent::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("_collider", &OnColliderEvent::_collider)
        .Field("layers", &OnColliderEvent::layers)
        .Field("onCollisionEnter", &OnColliderEvent::onCollisionEnter)
        .Field("onTriggerEnter", &OnColliderEvent::onTriggerEnter)
        .Field("onCollisionExit", &OnColliderEvent::onCollisionExit)
        .Field("onTriggerExit", &OnColliderEvent::onTriggerExit);
}

void OnColliderEvent::Raise(Event<Collider*>& e, Collider* other) {
    if (!_collider || !other) return;
    // The layer number selects a bit: layer 3 tests mask value 8.
    if ((layers.value & (1 << other->gameObject()->layer())) == 0) return;
    e.Invoke(other);
}

VORN_COMPONENT(Shaker)
VORN_COMPONENT(AlignCamera)
VORN_COMPONENT(OnColliderEvent)

}  // namespace vorn
