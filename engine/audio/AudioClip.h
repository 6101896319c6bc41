// AudioClip: sample data (float, interleaved) made from synthesis parameters or a WAV file.
// Content: {"asset": "AudioClip", "data": {"tones": [
//     {"wave": "Square", "frequency": 880, "endFrequency": 440, "duration": 0.2, "volume": 0.5,
//      "attack": 0.01, "decay": 0.05, "sustain": 0.6, "release": 0.1}]}}
// or {"asset": "AudioClip", "data": {"wav": "audio/Theme.wav"}} (path under the content folder).
// Tones start at their "start" time (seconds) and are summed; a music loop is a list of notes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/TypeOf.h"

namespace vorn {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

struct Tone {
    Waveform wave = Waveform::Sine;
    float start = 0;         // seconds into the clip
    float duration = 0.25f;  // seconds, release included
    float frequency = 440;
    float endFrequency = -1;  // < 0: no sweep
    float volume = 0.5f;
    float attack = 0.005f, decay = 0.05f, sustain = 0.7f, release = 0.05f;  // ADSR (sustain is a level)
    float vibratoRate = 0, vibratoDepth = 0;  // Hz, fraction of the frequency
    static void Reflect(StructReflector<Tone>& r);
};

struct AudioSamples {
    int frequency = 48000;
    int channels = 1;
    std::vector<float> samples;  // interleaved
    long frames() const { return channels > 0 ? (long)samples.size() / channels : 0; }
};

class AudioClip : public Asset {
public:
    // A silent clip of the given length.
    static std::unique_ptr<AudioClip> Create(std::string name, long frames, int channels, int frequency);
    static std::unique_ptr<AudioClip> Synthesize(std::string name, std::vector<Tone> tones, int frequency = 48000);
    // Parses a RIFF WAV (PCM 8/16/24/32-bit or float 32); null with an error line when it cannot.
    static std::unique_ptr<AudioClip> FromWav(std::string name, const std::vector<unsigned char>& bytes,
                                              std::string* error = nullptr);

    float length() const;  // seconds
    long samples() const { return data()->frames(); }
    int frequency() const { return data()->frequency; }
    int channels() const { return data()->channels; }
    // Shared with the mixer thread, which may keep playing it after the clip is destroyed.
    std::shared_ptr<const AudioSamples> data() const;
    bool SetData(const std::vector<float>& interleaved, long offsetFrames);

    std::vector<Tone> tones;
    std::string wav;
    int sampleRate = 48000;
    float seed = 1;  // noise seed

    static void Reflect(Reflector& r);

private:
    void Build() const;
    bool DecodeWav() const;  // from the content folder; false (nothing kept) when it cannot
    mutable std::shared_ptr<AudioSamples> data_;
};

}  // namespace vorn

VORN_ENUM_NAMES(vorn::Waveform, {"Sine", vorn::Waveform::Sine}, {"Square", vorn::Waveform::Square},
                {"Triangle", vorn::Waveform::Triangle}, {"Saw", vorn::Waveform::Saw}, {"Noise", vorn::Waveform::Noise})
