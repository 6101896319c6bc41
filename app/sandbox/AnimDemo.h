// Components of the animation demo scene: a capsule-and-box character walked round a circle
// through idle, walk, run and a running jump, with the animator's parameters set the way the
// player's states set them ("Idle", "Walk", "Run", "Jump", "Foot", "MultiplierMove").
#pragma once

#include "engine/anim/Animator.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class DemoWalker : public TickBehaviour {
public:
    float radius = 7;
    float walkSpeed = 1.5f;   // metres per second: one walk cycle covers 1.5 m
    float runSpeed = 4.2f;
    float jumpHeight = 0.75f;
    bool loop = true;  // run the timeline again after its end

    enum class Step { Idle, Walk, Run, Jump };
    Step step() const { return step_; }
    float timelineTime() const { return time_; }

    void Start() override;
    void OnUpdate() override;
    static void Reflect(Reflector& r);

    // The timeline: where each step begins (seconds), and its length.
    static Step StepAt(float time);
    static constexpr float kLength = 15;
    static constexpr float kJumpAt = 8.5f;

private:
    void Enter(Step s);
    Animator* anim_ = nullptr;
    Transform* model_ = nullptr;
    Step step_ = Step::Idle;
    bool entered_ = false;
    float time_ = 0, angle_ = 0, speed_ = 0;
    float foot_ = 0, footFrom_ = 0, footTo_ = 0, footElapsed_ = 1;
};

}  // namespace vorn
