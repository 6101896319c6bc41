// Shield: the shield booster button. With the reward (or for free after a revive) it shows
// the player's shield for "Time_Booster_Shield" seconds and runs its countdown.
#pragma once

#include "game/player/Booster.h"

namespace vorn {

class Shield : public Booster {
public:
    void BtnClickBooster() override;
    void ShieldBooster();
    static void Reflect(Reflector& r) { Booster::Reflect(r); }
};

}  // namespace vorn
