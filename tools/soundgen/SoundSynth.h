// SoundSynth: the game's sounds from a description of layered voices, deterministic (own
// noise generator), 22050 Hz mono, peak-normalised below full scale so nothing clips.
//
//   {"name": "ClickButton", "volume": 0.8, "layers": [
//       {"wave": "square", "freq": 1400, "endFreq": 900, "dur": 0.05, "attack": 0.002, "gain": 0.6}]}
//   {"name": "BGMenu", "music": {"bpm": 112, "beats": 16, "tracks": [
//       {"wave": "triangle", "gain": 0.5, "notes": "C5:1 E5:1 G5:2 ..."}]}}
//
// A layer: wave (sine, square, triangle, saw, noise), freq and endFreq (exponential sweep, Hz),
// start and dur (s), attack, decay, sustain (level) and release (s) of the envelope, gain,
// lowpass (Hz, one pole; 0 = none), vibrato (Hz) with vibratoDepth (fraction), repeat and
// interval (the layer again every interval seconds).
// "channel": "music" or "sound" (default: music for music loops) picks the configuration list;
// "volume", "isLoop", "sound3D" and "maxDistance" go to the configuration entry.
// Music: tracks of notes "Name:beats" (C4, F#5, Bb3, R for a rest), and drums "k.h.s.h." (one
// step per eighth: k kick, s snare, h hat, . rest); the loop ends exactly on its last beat.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorn::soundgen {

constexpr int kSampleRate = 22050;

struct Sound {
    std::string name;
    std::vector<int16_t> samples;
};

// Throws std::runtime_error naming the sound and the member for a bad description.
std::vector<Sound> Synthesize(const nlohmann::json& description);
// A RIFF WAV file (PCM 16-bit mono).
std::vector<unsigned char> EncodeWav(const std::vector<int16_t>& samples, int sampleRate = kSampleRate);

// What the generator writes under the content folder, by relative path: audio/<name>.wav,
// resources/Audio/<name>.json (the clip records) and resources/AudioConfig.json.
struct OutputFile {
    std::string path;
    std::vector<unsigned char> bytes;
};
std::vector<OutputFile> BuildContent(const nlohmann::json& description);

}  // namespace vorn::soundgen
