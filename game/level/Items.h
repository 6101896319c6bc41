// Items: the base of every level item and mechanism. The player walking into the item's
// trigger volume calls Interact(), which each item overrides.
#pragma once

#include "engine/physics/Collider.h"
#include "framework/core/TickBehaviour.h"

namespace vorn {

class Items : public TickBehaviour {
public:
    virtual void Interact() {}
    void OnTriggerEnter(Collider* other) override;

    static void Reflect(Reflector& r) { TickBehaviour::Reflect(r); }
};

}  // namespace vorn
