/*
 * Mixes playing clips into the buffers that SDL requests on its own audio thread. The control
 * methods run on the caller's side and touch the voice list only between a device lock and unlock;
 * SDL holds the same lock while it runs the callback. Start appends a voice, SetGains and
 * SetPaused change fields the next block picks up, and Stop merely takes the clip away. A voice
 * without a clip counts as finished, and the callback is what removes it from the list.
 */
#include "engine/window/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

// Lives on the heap at a fixed address because SDL keeps a raw pointer to it as the callback's
// user data.
struct SdlAudio::Impl {
    struct Voice {
        int id;
        std::shared_ptr<const AudioSamples> data;
        double position;  // frames of the clip
        // A step of 2 plays twice as fast and an octave higher, 0.5 half as fast.
        double step;      // clip frames per device frame
        bool loop;
        bool paused = false;
        // Gains start at zero, so a new voice is silent until SetGains, then fades in over one
        // block.
        float left = 0, right = 0;              // current gains
        float targetLeft = 0, targetRight = 0;  // ramped towards per block
    };
    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    std::vector<Voice> voices;  // guarded by the device lock

    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<Impl*>(user);
        float* out = reinterpret_cast<float*>(stream);
        // A frame is one left and one right float, 8 bytes: a 4096-byte buffer holds 512 frames.
        // SDL does not clear the buffer, and voices are added to it, so it must be zeroed first.
        const int frames = bytes / (int)(2 * sizeof(float));
        std::fill(out, out + frames * 2, 0.0f);
        for (Voice& v : self->voices) {
            // A paused voice keeps its position and gains, so it resumes where it stopped.
            if (v.paused || !v.data) continue;
            const AudioSamples& d = *v.data;
            const long n = d.frames();
            if (n <= 0) {
                v.data.reset();
                continue;
            }
            // Spreads the gain change evenly over the block: from 0 to 1 in 512 frames adds 1/512
            // per frame, which avoids the click of a sudden jump.
            const float dl = (v.targetLeft - v.left) / frames, dr = (v.targetRight - v.right) / frames;
            for (int i = 0; i < frames; ++i) {
                if (v.position >= n) {
                    if (!v.loop) {
                        v.data.reset();
                        break;
                    }
                    // The remainder keeps the overshoot, so the loop stays in time even when a
                    // step passes the end by more than a clip: position 250 in a 100-frame clip
                    // becomes 50.
                    v.position = std::fmod(v.position, (double)n);
                }
                const long a = (long)v.position;
                // The neighbour of the last frame is frame 0 when looping, for a seamless join, or
                // the last frame itself, so nothing is read past the end.
                const long b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
                // Linear interpolation: position 10.25 takes three quarters of frame 10 and one
                // quarter of frame 11.
                const float t = (float)(v.position - a);
                float l, r;
                if (d.channels == 2) {
                    l = d.samples[a * 2] + (d.samples[b * 2] - d.samples[a * 2]) * t;
                    r = d.samples[a * 2 + 1] + (d.samples[b * 2 + 1] - d.samples[a * 2 + 1]) * t;
                } else {
                    l = r = d.samples[a] + (d.samples[b] - d.samples[a]) * t;
                }
                v.left += dl;
                v.right += dr;
                out[i * 2] += l * v.left;
                out[i * 2 + 1] += r * v.right;
                v.position += v.step;
            }
            // Lands exactly on the target, without the rounding left by many small additions.
            v.left = v.targetLeft;
            v.right = v.targetRight;
        }
        self->voices.erase(std::remove_if(self->voices.begin(), self->voices.end(), [](const Voice& v) { return !v.data; }),
                           self->voices.end());
        for (int i = 0; i < frames * 2; ++i) {
            // The curve flattens towards 1 and never exceeds it: a sum of 1.0 comes out as about
            // 0.95.
            const float x = out[i];
            // Soft knee above 0.8 keeps loud sums from clicking.
            out[i] = std::fabs(x) <= 0.8f ? x : std::copysign(0.8f + 0.2f * std::tanh((std::fabs(x) - 0.8f) / 0.2f), x);
        }
    }

    Voice* Find(int id) {
        for (auto& v : voices)
            if (v.id == id) return &v;
        return nullptr;
    }
};

std::shared_ptr<SdlAudio> SdlAudio::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<SdlAudio> a(new SdlAudio());
    a->impl_ = std::make_unique<Impl>();
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &Impl::Callback;
    want.userdata = a->impl_.get();
    // Only the rate may differ from the request; SDL converts format and channel count, so the
    // callback can rely on stereo floats.
    a->impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!a->impl_->device) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Without an Impl the destructor returns early and does not quit the audio subsystem a
        // second time.
        a->impl_.reset();
        return nullptr;
    }
    a->impl_->rate = have.freq;
    // SDL opens devices paused; the callback starts here, once the actual rate is stored.
    SDL_PauseAudioDevice(a->impl_->device, 0);
    return a;
}

SdlAudio::~SdlAudio() {
    if (!impl_) return;
    // Closing ends the callback before the Impl it reads is destroyed.
    SDL_CloseAudioDevice(impl_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Start(int voice, std::shared_ptr<const AudioSamples> data, double startSeconds, bool loop, float pitch) {
    if (!data) return;
    // The step joins rate conversion and pitch: a 44100 Hz clip on a 48000 Hz device at pitch 1
    // advances 0.91875 frames per output frame.
    Impl::Voice v{voice, data, startSeconds * data->frequency, (double)data->frequency / impl_->rate * pitch, loop};
    SDL_LockAudioDevice(impl_->device);
    impl_->voices.push_back(std::move(v));
    SDL_UnlockAudioDevice(impl_->device);
}

void SdlAudio::Stop(int voice) {
    std::shared_ptr<const AudioSamples> keep;  // freed outside the lock
    SDL_LockAudioDevice(impl_->device);
    if (auto* v = impl_->Find(voice)) {
        keep = std::move(v->data);
    }
    SDL_UnlockAudioDevice(impl_->device);
}

void SdlAudio::SetPaused(int voice, bool paused) {
    SDL_LockAudioDevice(impl_->device);
    if (auto* v = impl_->Find(voice)) v->paused = paused;
    SDL_UnlockAudioDevice(impl_->device);
}

void SdlAudio::SetGains(int voice, float left, float right) {
    SDL_LockAudioDevice(impl_->device);
    if (auto* v = impl_->Find(voice)) {
        v->targetLeft = left;
        v->targetRight = right;
    }
    SDL_UnlockAudioDevice(impl_->device);
}

// Stopped voices still count until the next callback erases them.
int SdlAudio::activeVoices() const {
    SDL_LockAudioDevice(impl_->device);
    const int n = (int)impl_->voices.size();
    SDL_UnlockAudioDevice(impl_->device);
    return n;
}

}  // namespace vorn
