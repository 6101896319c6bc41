/*
 * Tracks the playback state of each source and mirrors it to the audio backend as numbered voices.
 * Starting a voice puts the source in the AudioWorld's playing list, and stopping it takes the
 * source out. Advance moves the position by the time it is given rather than asking the backend,
 * so playback runs its course even without one. Gain and pan come from the source's place relative
 * to the listener, and the listener's volume and pause are held in the AudioWorld.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioWorld.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace vorn {

VORN_COMPONENT(AudioSource)
VORN_COMPONENT(AudioListener)

void AudioSource::Reflect(Reflector& r) {
    Behaviour::Reflect(r);
    r.Field("clip", &AudioSource::clip)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("priority", &AudioSource::priority);
    r.Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop);
}

void AudioSource::OnEnable() {
    // Runs on each enable, so switching the component off and on starts the clip from the
    // beginning again.
    if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Play() {
    if (!clip) return;
    // The old voice must go first: StartVoice overwrites voice_, which would leave the old one
    // sounding and the source listed twice.
    StopVoice();
    position_ = 0;
    paused_ = false;
    playing_ = true;
    StartVoice();
}

void AudioSource::Stop() {
    StopVoice();
    playing_ = false;
    paused_ = false;
    position_ = 0;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (auto* b = AudioWorld::Get().backend(); b && voice_) b->SetPaused(voice_, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (auto* b = AudioWorld::Get().backend(); b && voice_) b->SetPaused(voice_, false);
}

void AudioSource::SetTime(float seconds) {
    const float len = clip ? clip->length() : 0;
    position_ = std::clamp((double)seconds, 0.0, (double)len);
    // The backend gets its position when a voice starts, so a seek replaces the voice.
    if (playing_) {
        StopVoice();
        StartVoice();
    }
}

void AudioSource::StartVoice() {
    AudioWorld& w = AudioWorld::Get();
    voice_ = w.NewVoice();
    w.playing.push_back(this);
    if (auto* b = w.backend()) {
        b->Start(voice_, clip->data(), position_, loop, std::max(pitch, 0.01f));
        const float g = EffectiveGain(), p = Pan();
        // Equal-power panning: the squares of the two gains add up to g squared, so loudness holds
        // as the sound moves. Pan 0 gives 0.707 g each; pan 0.8 gives about 0.316 g and 0.949 g.
        b->SetGains(voice_, g * std::sqrt((1 - p) * 0.5f), g * std::sqrt((1 + p) * 0.5f));
    }
}

void AudioSource::StopVoice() {
    if (!voice_) return;
    if (auto* w = Runtime::Current().FindModule<AudioWorld>()) {
        if (auto* b = w->backend()) b->Stop(voice_);
        auto& list = w->playing;
        // Changes the playing list, and Advance can get here through Stop, so a loop over that
        // list must allow for the entry vanishing.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    voice_ = 0;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!c || !isLive()) return;
    AudioWorld& w = AudioWorld::Get();
    const int v = w.NewVoice();
    // The voice is not kept in voice_, so Stop does not end it and several can overlap. Its
    // playing time is stored instead: a 2-second clip at pitch 2 lasts 1 second.
    w.oneShots.push_back({v, c->length() / std::max(pitch, 0.01f)});
    if (auto* b = w.backend()) {
        b->Start(v, c->data(), 0, false, std::max(pitch, 0.01f));
        const float g = EffectiveGain() * std::max(volumeScale, 0.0f), p = Pan();
        b->SetGains(v, g * std::sqrt((1 - p) * 0.5f), g * std::sqrt((1 + p) * 0.5f));
    }
}

void AudioSource::Advance(double seconds) {
    if (!playing_ || paused_) return;
    const double len = clip ? clip->length() : 0.0;
    // Uses the same pitch floor as StartVoice, so the tracked position keeps pace with the voice.
    position_ += seconds * std::max(pitch, 0.01f);
    if (len <= 0) {
        Stop();
    } else if (position_ >= len) {
        if (loop)
            position_ = std::fmod(position_, len);
        else
            Stop();
    }
}

float AudioSource::Attenuation(float d) const {
    const float lo = std::max(minDistance, 0.0f);
    // Keeping hi above lo means the linear division below cannot be by zero.
    const float hi = std::max(maxDistance, lo + 1e-4f);
    if (d <= lo) return 1;
    if (rolloffMode == AudioRolloffMode::Logarithmic) {
        // Inverse distance, held constant beyond the maximum distance.
        return lo > 0 ? lo / std::min(d, hi) : 0.0f;
    }
    if (d >= hi) return 0;
    // With limits 1 and 11, distance 6 gives 1 - 5/10 = 0.5.
    return 1 - (d - lo) / (hi - lo);
}

float AudioSource::EffectiveGain() const {
    if (mute) return 0;
    float g = std::max(volume, 0.0f);
    auto* w = Runtime::Current().FindModule<AudioWorld>();
    const float blend = Mathf::Clamp01(spatialBlend);
    if (blend > 0) {
        AudioListener* l = w ? w->listener() : nullptr;
        if (l) {
            const float d = Vector3::Distance(l->transform()->position(), transform()->position());
            // The unblended share ignores distance: blend 0.5 with attenuation 0.2 gives 0.5 + 0.1
            // = 0.6. Without a listener there is no attenuation.
            g *= 1 - blend + blend * Attenuation(d);
        }
    }
    if (w) g *= w->listenerVolume;
    // Clamped last, so a volume above 1 can make up for distance or a low listener volume: 2 *
    // 0.25 gives 0.5.
    return Mathf::Clamp01(g);
}

float AudioSource::Pan() const {
    auto* w = Runtime::Current().FindModule<AudioWorld>();
    AudioListener* l = w ? w->listener() : nullptr;
    if (!l || spatialBlend <= 0) return 0;
    const Vector3 local = l->transform()->InverseTransformDirection(transform()->position() - l->transform()->position());
    const float m = local.magnitude();
    // The sideways part of the direction in the listener's space, from -1 to 1. The factor 0.8
    // keeps some sound in the far ear, and a source at the listener's own position is centred to
    // avoid dividing by zero.
    return m > 1e-4f ? std::clamp(local.x / m, -1.0f, 1.0f) * Mathf::Clamp01(spatialBlend) * 0.8f : 0.0f;
}

float AudioListener::volume() { return AudioWorld::Get().listenerVolume; }
// Static, so the value belongs to the AudioWorld and not to one listener; it holds when listeners
// come and go.
void AudioListener::SetVolume(float v) { AudioWorld::Get().listenerVolume = Mathf::Clamp01(v); }
bool AudioListener::pause() { return AudioWorld::Get().listenerPaused; }
void AudioListener::SetPause(bool p) { AudioWorld::Get().listenerPaused = p; }
void AudioListener::OnEnable() { AudioWorld::Get().listeners.push_back(this); }
void AudioListener::OnDisable() {
    if (auto* w = Runtime::Current().FindModule<AudioWorld>()) {
        auto& l = w->listeners;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
}

}  // namespace vorn
