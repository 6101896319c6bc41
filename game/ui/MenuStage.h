// MenuStage: the figure of the worn skin on the menu's stage, turning slowly.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class MenuStage : public TickBehaviour {
public:
    float turnSpeed = 25;  // degrees per second

    void Start() override;
    void OnUpdate() override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
