#include "game/player/SoundAnim.h"

#include <string>
#include <unordered_map>

#include "game/audio/ManagerAudio.h"

namespace vorn {

void SoundAnim::Reflect(Reflector& r) {
    TickBehaviour::Reflect(r);
    r.Method("StartFootsteps", &SoundAnim::StartFootsteps).Method("BarkingDog", &SoundAnim::BarkingDog);
}

void SoundAnim::StartFootsteps(int number) {
    // Clips fire this every few steps: each sound's name is made once.
    static std::unordered_map<int, std::string> names;
    auto it = names.find(number);
    if (it == names.end()) it = names.emplace(number, "PlayerFootsteps" + std::to_string(number)).first;
    ManagerAudio::PlaySoundOne(it->second);
}

void SoundAnim::BarkingDog() { ManagerAudio::PlaySoundOne("BarkingDog"); }

VORN_COMPONENT(SoundAnim)

}  // namespace vorn
