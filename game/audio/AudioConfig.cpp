/*
 * Binds the stored names of the two sound lists and of each entry's settings to members, so a
 * string here must match the name used in the asset data.
 */
#include "game/audio/AudioConfig.h"

namespace vorn {

void AudioData::Reflect(StructReflector<AudioData>& r) {
    r.Field("name", &AudioData::name)
        .Field("clip", &AudioData::clip)
        .Field("isLoop", &AudioData::isLoop)
        .Field("volume", &AudioData::volume)
        .Field("sound3D", &AudioData::sound3D)
        .Field("maxDistance", &AudioData::maxDistance);
}

void AudioConfig::Reflect(Reflector& r) {
    r.Field("AudioMusicData", &AudioConfig::AudioMusicData);
    r.Field("AudioSoundData", &AudioConfig::AudioSoundData);
}

VORN_ASSET(AudioConfig)

}  // namespace vorn
