// SoundAnim: receives the sound events of the player's animation clips (it sits on the same
// object as the Animator, where clip events are sent).
//   {"time": 0.1, "function": "StartFootsteps", "intParameter": 2}   -> "PlayerFootsteps2"
#pragma once

#include "framework/core/TickBehaviour.h"

namespace vorn {

class SoundAnim : public TickBehaviour {
public:
    void StartFootsteps(int number);
    void BarkingDog();
    static void Reflect(Reflector& r);
};

}  // namespace vorn
