#include "game/player/SoundAnim.h"

#include "game/audio/ManagerAudio.h"

namespace vorn {

void SoundAnim::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Method("StartFootsteps", &SoundAnim::StartFootsteps).Method("BarkingDog", &SoundAnim::BarkingDog);
}

void SoundAnim::StartFootsteps(int number) { ManagerAudio::PlaySoundOne("PlayerFootsteps" + std::to_string(number)); }

void SoundAnim::BarkingDog() { ManagerAudio::PlaySoundOne("BarkingDog"); }

VORN_COMPONENT(SoundAnim)

}  // namespace vorn
