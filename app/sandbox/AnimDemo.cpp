#include "app/sandbox/AnimDemo.h"

#include "engine/math/Random.h"

namespace vorn {

void DemoWalker::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Field("radius", &DemoWalker::radius)
        .Field("walkSpeed", &DemoWalker::walkSpeed)
        .Field("runSpeed", &DemoWalker::runSpeed)
        .Field("jumpHeight", &DemoWalker::jumpHeight)
        .Field("loop", &DemoWalker::loop);
}

DemoWalker::Step DemoWalker::StepAt(float t) {
    if (t < 2.5f) return Step::Idle;
    if (t < 5.5f) return Step::Walk;
    if (t < kJumpAt) return Step::Run;
    if (t < kJumpAt + 0.9f) return Step::Jump;
    if (t < 11.5f) return Step::Run;
    if (t < 13.5f) return Step::Walk;
    return Step::Idle;
}

void DemoWalker::Start() {
    anim_ = gameObject()->GetComponentInChildren<Animator>();
    model_ = anim_ ? anim_->transform() : nullptr;
}

void DemoWalker::Enter(Step s) {
    if (!anim_) return;
    step_ = s;
    // One of the three moving bools at a time; the jump keeps running underneath.
    const bool idle = s == Step::Idle, walk = s == Step::Walk, run = s == Step::Run || s == Step::Jump;
    anim_->SetBool("Idle", idle);
    anim_->SetBool("Walk", walk);
    anim_->SetBool("Run", run);
    if (s == Step::Jump) anim_->SetTrigger("Jump");
    if (idle) {
        // A new idle pose each time, blended in over 0.25 s.
        footFrom_ = foot_;
        footTo_ = static_cast<float>(Random::Range(0, 4));
        footElapsed_ = 0;
    }
}

void DemoWalker::OnUpdate() {
    const float dt = Time::deltaTime();
    time_ += dt;
    if (time_ >= kLength && loop) time_ -= kLength;
    const Step s = StepAt(time_);
    if (!entered_ || s != step_) Enter(s);
    entered_ = true;

    if (footElapsed_ < 0.25f) {
        footElapsed_ += dt;
        foot_ = footFrom_ + Mathf::Clamp01(footElapsed_ * 4) * (footTo_ - footFrom_);
        if (anim_) anim_->SetFloat("Foot", foot_);
    }

    // Speed eases between the steps; the move animation plays slower while it does.
    const float target = s == Step::Idle ? 0 : s == Step::Walk ? walkSpeed : runSpeed;
    speed_ = Mathf::MoveTowards(speed_, target, 6 * dt);
    if (anim_ && target > 0) anim_->SetFloat("MultiplierMove", Mathf::Clamp(speed_ / target, 0.6f, 1));

    angle_ += speed_ * dt / radius;
    Transform* t = CachedTransform();
    const Vector3 along(-Mathf::Sin(angle_), 0, Mathf::Cos(angle_));
    t->SetPositionAndRotation(Vector3(Mathf::Cos(angle_), 0, Mathf::Sin(angle_)) * radius,
                              Quaternion::LookRotation(along));

    // The body leaves the ground between push-off and landing of the jump clip.
    if (model_) {
        const float u = (time_ - kJumpAt - 0.24f) / 0.44f;
        const float y = s == Step::Jump && u > 0 && u < 1 ? 4 * jumpHeight * u * (1 - u) : 0;
        model_->SetLocalPosition(Vector3(0, y, 0));
    }
}

VORN_COMPONENT(DemoWalker)

}  // namespace vorn
