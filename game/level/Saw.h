// Saw: a spinning blade running back and forth between pointA and pointB at moveSpeed,
// reversing its spin at each end. It does no harm by itself: the level puts a dead zone on it.
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class Saw : public TickBehaviour {
public:
    static constexpr float kArrive = 0.05f;

    Ref<Transform> saw;
    Ref<Transform> pointA;
    Ref<Transform> pointB;
    float moveSpeed = 2;
    float rotateSpeed = 180;
    bool isAtA = false;
    int rotateDirection = 1;

    void OnUpdate() override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
