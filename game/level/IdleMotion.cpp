/*
 * Adds looping spin, bob, swing and pulse to an object. Spin builds on the current rotation frame
 * by frame, while position and scale are worked out from the rest pose taken in Start, so they
 * don't drift.
 */
#include "game/level/IdleMotion.h"

#include <cmath>

namespace vorn {

void IdleMotion::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("spin", &IdleMotion::spin)
        .Field("bobHeight", &IdleMotion::bobHeight)
        .Field("bobSpeed", &IdleMotion::bobSpeed)
        .Field("swing", &IdleMotion::swing)
        .Field("swingSpeed", &IdleMotion::swingSpeed)
        .Field("pulse", &IdleMotion::pulse)
        .Field("pulseSpeed", &IdleMotion::pulseSpeed);
}

void IdleMotion::Start() {
    restPosition_ = transform()->localPosition();
    restScale_ = transform()->localScale();
}

void IdleMotion::OnUpdate() {
    const float dt = Time::deltaTime();
    phase_ += dt;
    Transform* t = transform();
    if (spin.sqrMagnitude() > 0) {
        const Vector3 step = spin * dt;
        // The quaternion is rebuilt only when the step changes, as it does with a varying frame
        // time.
        if (step.x != spinStep_.x || step.y != spinStep_.y || step.z != spinStep_.z) {
            spinStep_ = step;
            spinTurn_ = Quaternion::Euler(step);
        }
        t->SetLocalRotation(t->localRotation() * spinTurn_);  // as Rotate(step, Space::Self)
    }
    constexpr float kTau = 6.2831853f;
    // Speeds are cycles per second: bobHeight 0.2 at bobSpeed 0.5 peaks at +0.2 after 0.5 s and
    // repeats every 2 s.
    if (bobHeight != 0 || swing.sqrMagnitude() > 0)
        t->SetLocalPosition(restPosition_ + Vector3(0, bobHeight * std::sin(phase_ * bobSpeed * kTau), 0) +
                            swing * std::sin(phase_ * swingSpeed * kTau));
    // A pulse of 0.1 swings the scale between 0.9 and 1.1 times its rest value.
    if (pulse != 0) t->SetLocalScale(restScale_ * (1.0f + pulse * std::sin(phase_ * pulseSpeed * kTau)));
}

VORN_COMPONENT(IdleMotion)

}  // namespace vorn
