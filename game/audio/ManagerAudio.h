// ManagerAudio: music and sounds played by name from the "AudioConfig" asset. Each name of the
// one-shot channels has one source (playing it again restarts it); positional names grow one
// source per overlapping play on the name's object. The settings' Music and Sound switches
// silence their channel for new plays.
//   ManagerAudio::PlaySoundOne("ColliderCheckPoint");
//   ManagerAudio::PlaySound3D("ExplosionRocket", hit.point);
//   ManagerAudio::PlayMusic("BGMenu");
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/audio/AudioConfig.h"

namespace vorn {

class ManagerAudio {
public:
    using Sources = std::map<std::string, std::vector<Ref<AudioSource>>>;
    static inline Sources MusicSources;
    static inline Sources SoundSources;
    static inline Ref<GameObject> controller;  // "Audio Controller", kept across scene loads
    static inline bool isInit = false;

    // The loaded configuration; an empty one when "AudioConfig" is missing.
    static AudioConfig* Config();

    static void Init();
    static AudioSource* PlayMusic(const std::string& name);
    static AudioSource* PlaySoundOne(const std::string& name);
    static AudioSource* PlaySound3D(const std::string& name, const Vector3& posSpawn);
    static void AudioClickBtn() { PlaySoundOne("ClickButton"); }
    static void StopMusic(const std::string& name);
    static void StopSounds(const std::string& name);
    static void StopAllMusic();
    static void StopAllSounds();
    static void StopAll();
    static bool GetSoundIsPlaying(const std::string& name);
    static bool GetMusicIsPlaying(const std::string& name);

    static AudioSource* PlayOneShot(Sources& sources, const std::vector<AudioData>& list, const std::string& name);
    static AudioSource* GetAudioSourceOne(Sources& sources, const std::string& name);
    static AudioSource* GetAudioSource3D(const std::string& name);

    // Forgets the configuration, the sources and the controller (tests, a new runtime).
    static void Reset();
};

}  // namespace vorn
