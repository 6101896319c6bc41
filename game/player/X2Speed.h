// X2Speed: the double-speed booster button. With the reward the player runs 1.5 times as
// fast for "Time_Booster_Speed" seconds, its effect shown on the character.
#pragma once

#include "game/player/Booster.h"

namespace vorn {

class X2Speed : public Booster {
public:
    void BtnClickBooster() override;
    void X2SpeedBooster();
    static void Reflect(Reflector& r) { Booster::Reflect(r); }
};

}  // namespace vorn
