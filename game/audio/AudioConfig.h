// AudioData and AudioConfig: the named sounds of the game, an asset loaded from the resource
// "AudioConfig". Names are looked up in list order; the first equal name wins.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"

namespace vorn {

struct AudioData {
    std::string name;
    Ref<AudioClip> clip;
    bool isLoop = false;
    float volume = 1;
    bool sound3D = false;  // marks positional sounds; the manager does not read it
    float maxDistance = 5;

    static void Reflect(StructReflector<AudioData>& r);
};

class AudioConfig final : public Asset {
public:
    std::vector<AudioData> AudioMusicData;
    std::vector<AudioData> AudioSoundData;

    static void Reflect(Reflector& r);
};

}  // namespace vorn
