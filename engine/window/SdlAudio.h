// SdlAudio: the sound device. An own mixer on the SDL2 audio callback (48 kHz stereo float):
// voices are added and changed under the device lock, gains ramp over a block, the sum is
// soft-clipped. Opening fails quietly where there is no device; the game then runs silent.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioWorld.h"

namespace vorn {

class SdlAudio final : public AudioBackend {
public:
    static std::shared_ptr<SdlAudio> Open(std::string* error = nullptr);
    ~SdlAudio() override;

    void Start(int voice, std::shared_ptr<const AudioSamples> data, double startSeconds, bool loop, float pitch) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;
    void SetGains(int voice, float left, float right) override;

    int activeVoices() const;

    struct Impl;

private:
    SdlAudio() = default;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn
