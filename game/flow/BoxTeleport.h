// BoxTeleport: a trigger that, when the player enters, teleports him, ends the mode (win
// popup) or ends a chapter (new-chapter popup).
#pragma once

#include "engine/physics/Collider.h"
#include "framework/core/TickBehaviour.h"
#include "game/flow/TypeTeleport.h"

namespace vorn {

class BoxTeleport : public TickBehaviour {
public:
    Ref<Transform> targetTeleport;
    TypeTeleport typeTeleport = TypeTeleport::None;

    void OnTriggerEnter(Collider* other) override;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
