// WheelGift: one authored gift of the lucky wheel: its name ("Coin" is credited to the
// player's coins when won), amount, icon and draw weight.
//   {"NameGift": "Coin", "ValueGift": 100, "IconGift": {"resource": "Sprites/Icons/Coin"}, "percentageGift": 30}
#pragma once

#include <string>

#include "engine/core/Reflection.h"
#include "engine/ui/Sprite.h"

namespace vorn {

struct WheelGift {
    std::string NameGift;
    int ValueGift = 0;
    Ref<Sprite> IconGift;
    int percentageGift = 0;

    static void Reflect(StructReflector<WheelGift>& r) {
        r.Field("NameGift", &WheelGift::NameGift)
            .Field("ValueGift", &WheelGift::ValueGift)
            .Field("IconGift", &WheelGift::IconGift)
            .Field("percentageGift", &WheelGift::percentageGift);
    }
};

}  // namespace vorn
