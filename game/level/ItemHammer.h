// ItemHammer: a hammer to collect. Once taken it stays gone (the profile's Hammer flag) until
// the map is reset.
#pragma once

#include "game/level/Items.h"

namespace vorn {

class ItemHammer : public Items {
public:
    void Awake() override;
    void Interact() override;

    static void Reflect(Reflector& r) { Items::Reflect(r); }
};

}  // namespace vorn
