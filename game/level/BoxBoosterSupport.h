// BoxBoosterSupport: a volume that offers a booster (the jetpack or shield popup) when the
// player walks in, if the remote switch is on, the offer's cool-down has passed and the
// player is not already using that booster.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/core/Script.h"

namespace vorn {

enum class TypeBooster { None = 0, Shield = 1, Jetpack = 2 };

class BoxBoosterSupport : public Script {
public:
    TypeBooster typeBooster = TypeBooster::None;

    void OnTriggerEnter(Collider* other) override;
    void ActivePopupSupport();

    // Offer rule: the switch on, at least coolDown seconds since the last offer closed, and
    // the booster not in use.
    static bool CanOffer(bool switchOn, float now, float lastClosed, float coolDown, bool inUse) {
        return switchOn && now - lastClosed >= coolDown && !inUse;
    }

    static void Reflect(Reflector& r);
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::TypeBooster, {"None", vorn::TypeBooster::None}, {"Shield", vorn::TypeBooster::Shield},
                {"Jetpack", vorn::TypeBooster::Jetpack})
