// AudioWorld: per-runtime audio clock, the sources that play and the back end that makes
// them heard. Without a back end (headless) nothing is heard but time is kept the same way.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace vorn {

class AudioSource;
class AudioListener;

// A sound device. Called on the main thread; implementations hand work to their own thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Start(int voice, std::shared_ptr<const AudioSamples> data, double startSeconds, bool loop, float pitch) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    // Left and right gains, applied by the mixer with a short ramp.
    virtual void SetGains(int voice, float left, float right) = 0;
};

class AudioWorld {
public:
    AudioWorld();
    static AudioWorld& Get();

    void SetBackend(std::shared_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
    AudioBackend* backend() const { return backend_.get(); }
    int NewVoice() { return nextVoice_++; }

    std::vector<AudioSource*> playing;  // sources with a running voice
    std::vector<AudioListener*> listeners;
    float listenerVolume = 1;
    bool listenerPaused = false;
    AudioListener* listener() const { return listeners.empty() ? nullptr : listeners.front(); }

    struct OneShot {
        int voice;
        double remaining;
    };
    std::vector<OneShot> oneShots;

    // One step of the audio clock; the Input-phase system calls it with the frame's real time.
    void Step(double seconds);

private:
    std::vector<AudioSource*> stepList_;
    std::shared_ptr<AudioBackend> backend_;
    int nextVoice_ = 1;
};

}  // namespace vorn
