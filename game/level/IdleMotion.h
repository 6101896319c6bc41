// IdleMotion: the small idle movement of things that can be used (coins spin, boosters bob,
// buttons pulse, platforms sway). It moves its own transform about its rest placement.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class IdleMotion : public TickBehaviour {
public:
    Vector3 spin;            // degrees per second about the local axes
    float bobHeight = 0;     // metres up and down
    float bobSpeed = 1;      // cycles per second
    Vector3 swing;           // metres to each side of the rest position (a moving platform)
    float swingSpeed = 0.2f; // cycles per second
    float pulse = 0;         // scale swing as a fraction of the rest scale
    float pulseSpeed = 1;    // cycles per second

    void Start() override;
    void OnUpdate() override;

    static void Reflect(Reflector& r);

private:
    Vector3 restPosition_;
    Vector3 restScale_ = Vector3::one;
    float phase_ = 0;
    // The turn of one frame, worked out again only when the step (spin times frame time) changes.
    Vector3 spinStep_;
    Quaternion spinTurn_ = Quaternion::identity;
};

}  // namespace vorn
