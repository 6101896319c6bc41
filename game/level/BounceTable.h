// BounceTable: a pad that throws the player bounceHeight metres up.
#pragma once

#include "engine/core/Script.h"
#include "engine/physics/Collider.h"

namespace vorn {

class BounceTable : public Script {
public:
    float bounceHeight = 3;

    void OnTriggerEnter(Collider* other) override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
