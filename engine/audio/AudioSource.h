// AudioSource: plays a clip, 2D or positional, with the reference engine's controls.
//   src->clip = clip; src->loop = false; src->Play();  ... src->isPlaying() turns false at the end.
// Time runs on the audio clock (unscaled frame time, stopped while the application is
// suspended), the same with the null back end and with a sound device.
// Disabling a source stops it; enabling it again plays it when playOnAwake is set.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/TypeOf.h"

namespace vorn {

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

class AudioSource final : public Behaviour {
public:
    Ref<AudioClip> clip;
    bool playOnAwake = true;
    bool loop = false;
    bool mute = false;
    float volume = 1;
    float pitch = 1;
    float spatialBlend = 0;  // 0 = 2D, 1 = fully positional
    float minDistance = 1;
    float maxDistance = 500;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    int priority = 128;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `c` once alongside whatever the source plays; not reported by isPlaying.
    void PlayOneShot(AudioClip* c, float volumeScale = 1);
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return (float)position_; }
    void SetTime(float seconds);

    // Gain from volume, mute, distance to the listener and the listener's volume (0..1).
    float EffectiveGain() const;
    // Distance attenuation alone at `distance` for this source's settings.
    float Attenuation(float distance) const;
    // -1 (left) .. 1 (right) relative to the listener, 0 for 2D.
    float Pan() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(Reflector& r);

    // Audio clock step (AudioWorld).
    void Advance(double seconds);
    int voice() const { return voice_; }

private:
    void StartVoice();
    void StopVoice();
    bool playing_ = false;
    bool paused_ = false;
    double position_ = 0;
    int voice_ = 0;
};

class AudioListener final : public Behaviour {
public:
    static float volume();
    static void SetVolume(float v);
    static bool pause();
    static void SetPause(bool p);
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(Reflector& r) { Behaviour::Reflect(r); }
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::AudioRolloffMode, {"Logarithmic", vorn::AudioRolloffMode::Logarithmic},
                {"Linear", vorn::AudioRolloffMode::Linear}, {"Custom", vorn::AudioRolloffMode::Custom})
