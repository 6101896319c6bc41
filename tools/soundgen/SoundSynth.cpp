/*
 * Turns a JSON description of sounds into WAV files, a resource record for each, and one
 * configuration that lists them. BuildContent drives it: Synthesize mixes each sound as doubles,
 * from layers or from notes and drums, and ToPcm scales the mix to 16 bits before EncodeWav adds
 * the header. Layers, notes and drum hits all end in Render, which adds into a growing buffer.
 * Noise seeds come from counters with fixed starts, so the same description gives the same noise
 * again.
 */
#include "tools/soundgen/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace vorn::soundgen {

namespace {

using Json = nlohmann::json;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void Fail(const std::string& sound, const std::string& what) {
    throw std::runtime_error("sound '" + sound + "': " + what);
}

// Only a missing key gives the fallback; a key that is present with another type, null included,
// is an error.
double Num(const Json& j, const char* key, double fallback, const std::string& sound) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(sound, std::string(key) + " must be a number");
    return it->get<double>();
}

// Small deterministic noise source (xorshift), the same on every machine.
struct Noise {
    uint32_t s;
    // Xorshift never leaves zero, so a zero seed would give a constant; it becomes 1.
    explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
    double Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2 - 1;
    }
};

// Phase counts cycles, not radians, and only its fraction matters: 2.25 gives p = 0.25, where sine
// is 1, triangle 0 and saw -0.5. Any name not matched here plays as noise, so ReadLayer has to
// reject unknown names first.
double Wave(const std::string& wave, double phase, Noise& noise) {
    const double p = phase - std::floor(phase);
    if (wave == "sine") return std::sin(2 * kPi * p);
    if (wave == "square") return p < 0.5 ? 1 : -1;
    if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    if (wave == "saw") return 2 * p - 1;
    return noise.Next();
}

double Envelope(double t, double dur, double a, double d, double s, double r) {
    if (t < 0 || t >= dur) return 0;
    double level;
    if (t < a)
        level = t / a;
    else if (t < a + d)
        level = 1 - (1 - s) * (t - a) / d;
    else
        level = s;
    // The release multiplies whatever level the other stages reached, so a sound too short to
    // finish its decay still fades to zero. With dur 0.2, r 0.05 and s 0.7, the level at t = 0.175
    // is 0.7 * 0.5 = 0.35.
    const double releaseStart = dur - r;
    if (r > 0 && t > releaseStart) level *= std::max(0.0, (dur - t) / r);
    return level;
}

// The defaults are what an omitted key means. Times are in seconds and frequencies in Hz; an
// endFreq, lowpass or vibrato that isn't above zero switches that effect off.
struct Layer {
    std::string wave = "sine";
    double freq = 440, endFreq = -1, start = 0, dur = 0.2;
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
    double gain = 0.5, lowpass = 0, vibrato = 0, vibratoDepth = 0;
    int repeat = 1;
    double interval = 0;
};

Layer ReadLayer(const Json& j, const std::string& sound) {
    if (!j.is_object()) Fail(sound, "a layer must be an object");
    Layer l;
    if (auto it = j.find("wave"); it != j.end()) {
        if (!it->is_string()) Fail(sound, "wave must be a text");
        l.wave = it->get<std::string>();
        static const char* known[] = {"sine", "square", "triangle", "saw", "noise"};
        if (std::find(std::begin(known), std::end(known), l.wave) == std::end(known))
            Fail(sound, "unknown wave '" + l.wave + "'");
    }
    l.freq = Num(j, "freq", l.freq, sound);
    l.endFreq = Num(j, "endFreq", l.endFreq, sound);
    l.start = Num(j, "start", l.start, sound);
    l.dur = Num(j, "dur", l.dur, sound);
    l.attack = std::max(1e-4, Num(j, "attack", l.attack, sound));
    l.decay = std::max(1e-4, Num(j, "decay", l.decay, sound));
    l.sustain = Num(j, "sustain", l.sustain, sound);
    l.release = Num(j, "release", l.release, sound);
    l.gain = Num(j, "gain", l.gain, sound);
    l.lowpass = Num(j, "lowpass", l.lowpass, sound);
    l.vibrato = Num(j, "vibrato", l.vibrato, sound);
    l.vibratoDepth = Num(j, "vibratoDepth", l.vibratoDepth, sound);
    l.repeat = static_cast<int>(Num(j, "repeat", 1, sound));
    l.interval = Num(j, "interval", 0, sound);
    // Render divides by dur, and the two upper limits bound how long one layer takes to render.
    if (l.dur <= 0 || l.dur > 60) Fail(sound, "dur must be in (0, 60]");
    if (l.repeat < 1 || l.repeat > 64) Fail(sound, "repeat must be in [1, 64]");
    return l;
}

// Adds to what out already holds and lengthens it when needed, so calls can overlap in any order.
void Render(const Layer& l, std::vector<double>& out, uint32_t seed) {
    Noise noise(seed);
    for (int rep = 0; rep < l.repeat; ++rep) {
        // With start 0.1 and interval 0.25, the third repeat begins at 0.6 s. An interval of 0
        // stacks the repeats on each other.
        const double t0 = l.start + rep * l.interval;
        const long first = static_cast<long>(t0 * kSampleRate);
        const long count = static_cast<long>(l.dur * kSampleRate);
        if (first + count > static_cast<long>(out.size())) out.resize(first + count, 0.0);
        // Each repeat restarts the wave and the filter, but the noise runs on, so repeated noise
        // bursts differ.
        double phase = 0, filtered = 0;
        // Smoothing factor of a one-pole low-pass; at 1 the filter passes its input through
        // unchanged.
        const double alpha = l.lowpass > 0 ? 1 - std::exp(-2 * kPi * l.lowpass / kSampleRate) : 1;
        for (long i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double u = t / l.dur;
            // The sweep moves by equal ratios, not equal steps: from 120 to 45 Hz it is at about
            // 73.5 Hz halfway.
            double f = l.endFreq > 0 ? l.freq * std::pow(l.endFreq / l.freq, u) : l.freq;
            if (l.vibrato > 0) f *= 1 + l.vibratoDepth * std::sin(2 * kPi * l.vibrato * t);
            // Summing the phase sample by sample keeps the wave continuous while f changes;
            // computing it as f * t would bend the pitch wrongly.
            phase += f / kSampleRate;
            double v = Wave(l.wave, phase, noise);
            filtered += alpha * (v - filtered);
            out[first + i] += filtered * l.gain * Envelope(t, l.dur, l.attack, l.decay, l.sustain, l.release);
        }
    }
}

// "C4", "F#5", "Bb3" -> Hz; "R" -> 0.
double NoteFrequency(const std::string& note, const std::string& sound) {
    if (note == "R") return 0;
    // Semitones from the A of the same octave; octaves start at C, so C to G lie below it.
    static const std::map<char, int> steps{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
    if (note.size() < 2 || !steps.count(note[0])) Fail(sound, "bad note '" + note + "'");
    int semitone = steps.at(note[0]);
    size_t i = 1;
    if (note[i] == '#') ++semitone, ++i;
    else if (note[i] == 'b') --semitone, ++i;
    if (i >= note.size() || !std::isdigit(static_cast<unsigned char>(note[i]))) Fail(sound, "bad note '" + note + "'");
    const int octave = note[i] - '0';
    // A4 is 440 Hz. Bb3 gives semitone 1 and octave 3, so 1 - 12 = -11 semitones, about 233.1 Hz.
    return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
}

// The length is fixed up front by beats and bpm, and everything is fitted into it. Notes of a
// track follow one another, while tracks and drums all start at zero and are mixed together.
std::vector<double> RenderMusic(const Json& m, const std::string& sound) {
    const double bpm = Num(m, "bpm", 110, sound);
    const double beats = Num(m, "beats", 16, sound);
    const double beat = 60.0 / bpm;
    const long length = static_cast<long>(beats * beat * kSampleRate);
    std::vector<double> out(length, 0.0);
    uint32_t seed = 7;
    for (const Json& track : m.value("tracks", Json::array())) {
        Layer base = ReadLayer(track, sound);
        const std::string notes = track.value("notes", "");
        double at = 0;
        size_t pos = 0;
        while (pos < notes.size()) {
            while (pos < notes.size() && notes[pos] == ' ') ++pos;
            size_t end = notes.find(' ', pos);
            if (end == std::string::npos) end = notes.size();
            const std::string word = notes.substr(pos, end - pos);
            pos = end;
            if (word.empty()) continue;
            const size_t colon = word.find(':');
            // "C4:2" lasts two beats and "C4" one. Without a colon, the substr below takes the
            // whole word.
            const double len = colon == std::string::npos ? 1 : std::stod(word.substr(colon + 1));
            const double f = NoteFrequency(word.substr(0, colon), sound);
            if (f > 0) {
                Layer n = base;
                n.freq = f;
                // A note holds its own pitch, even if the track's layer asks for a sweep.
                n.endFreq = -1;
                n.start = at * beat;
                // Legato shortens only the sounding part; the next note still starts after the
                // full len. At 120 bpm a two-beat note fills 1 s and sounds for 0.9 s by default.
                // A note starting past the end gets a negative dur and is skipped.
                n.dur = std::min(len * beat * track.value("legato", 0.9), beats * beat - n.start);
                if (n.dur > 0) Render(n, out, ++seed);
            }
            // Rests advance the time too, although they render nothing.
            at += len;
        }
    }
    const std::string drums = m.value("drums", "");
    const double step = beat / 2;
    // Each character is half a beat and the pattern wraps around, so 16 beats take 32 steps. The
    // small margin stops rounding from adding a hit right at the end, and the empty test comes
    // first because the body takes a remainder by the size.
    for (size_t i = 0; !drums.empty() && i * step < beats * beat - 1e-9; ++i) {
        const char c = drums[i % drums.size()];
        Layer d;
        d.start = i * step;
        d.release = 0.03;
        if (c == 'k') {
            d.wave = "sine", d.freq = 120, d.endFreq = 45, d.dur = 0.18, d.gain = 0.7, d.sustain = 0.3, d.decay = 0.1;
        } else if (c == 's') {
            d.wave = "noise", d.dur = 0.12, d.gain = 0.28, d.lowpass = 5000, d.sustain = 0.2, d.decay = 0.06;
        } else if (c == 'h') {
            d.wave = "noise", d.dur = 0.04, d.gain = 0.1, d.sustain = 0.1, d.decay = 0.02;
        } else {
            // Any other character is a silent step that still takes its half beat.
            continue;
        }
        d.dur = std::min(d.dur, beats * beat - d.start);
        if (d.dur > 0) Render(d, out, ++seed);
    }
    // Repeats in a track's layer can run past the end and grow the buffer; cutting it back keeps a
    // looped piece on the beat.
    out.resize(length);
    return out;
}

std::vector<int16_t> ToPcm(std::vector<double> v, double volume) {
    double peak = 0;
    for (double s : v) peak = std::max(peak, std::abs(s));
    // Scales by the peak, so the mix may exceed 1 freely beforehand. A peak of 2 at volume 1 gives
    // 0.445, which puts the loudest sample at 0.89 of full scale. Silence gets scale 0 instead of
    // a division by zero, and the clamp below matters once volume passes about 1.12.
    const double scale = peak > 0 ? 0.89 * volume / peak : 0;
    std::vector<int16_t> pcm(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(v[i] * scale, -1.0, 1.0) * 32767));
    return pcm;
}

// WAV fields are little-endian; shifting gives that order on any host.
void Put32(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

}  // namespace

std::vector<Sound> Synthesize(const Json& description) {
    if (!description.is_object() || !description.contains("sounds") || !description["sounds"].is_array())
        throw std::runtime_error("the description needs a list \"sounds\"");
    std::vector<Sound> out;
    uint32_t seed = 1;
    for (const Json& s : description["sounds"]) {
        const std::string name = s.value("name", "");
        if (name.empty()) throw std::runtime_error("a sound without a name");
        std::vector<double> mix;
        if (s.contains("music")) {
            mix = RenderMusic(s["music"], name);
        } else {
            // The seed runs on across sounds, so adding a layer changes the noise of the layers
            // after it. Music isn't affected, as RenderMusic starts its own count.
            for (const Json& l : s.value("layers", Json::array())) Render(ReadLayer(l, name), mix, seed += 101);
        }
        if (mix.empty()) Fail(name, "no layers");
        out.push_back({name, ToPcm(std::move(mix), Num(s, "level", 1.0, name))});
    }
    return out;
}

std::vector<unsigned char> EncodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    std::vector<unsigned char> b;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes of the 44-byte header: 100 samples make 200
    // data bytes, 236 here and a file of 244.
    Put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<uint32_t>(sampleRate));
    // Bytes per second, at two bytes for each mono sample; the next two fields are bytes per frame
    // and bits per sample.
    Put32(b, static_cast<uint32_t>(sampleRate * 2));
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, data);
    for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
    return b;
}

std::vector<OutputFile> BuildContent(const Json& description) {
    std::vector<OutputFile> files;
    const auto sounds = Synthesize(description);
    Json music = Json::array(), other = Json::array();
    for (size_t i = 0; i < sounds.size(); ++i) {
        // Synthesize returns one sound per entry in the same order, or throws, so index i fits
        // both lists.
        const Json& d = description["sounds"][i];
        const std::string& name = sounds[i].name;
        files.push_back({"audio/" + name + ".wav", EncodeWav(sounds[i].samples)});
        const std::string record =
            Json{{"asset", "AudioClip"}, {"data", {{"wav", "audio/" + name + ".wav"}}}}.dump() + "\n";
        files.push_back({"resources/Audio/" + name + ".json", {record.begin(), record.end()}});
        // An entry with "music" loops and joins the music list unless it says otherwise. This
        // volume goes into the configuration only; "level" is what scales the samples.
        Json entry = {{"name", name},
                      {"clip", {{"resource", "Audio/" + name}}},
                      {"isLoop", d.value("isLoop", d.contains("music"))},
                      {"volume", d.value("volume", 1.0)}};
        if (d.value("sound3D", false)) {
            entry["sound3D"] = true;
            entry["maxDistance"] = d.value("maxDistance", 5.0);
        }
        const bool onMusic = d.value("channel", d.contains("music") ? "music" : "sound") == "music";
        (onMusic ? music : other).push_back(entry);
    }
    // Every named sound of the description, music first; written by the generator so the
    // configuration never names a clip that does not exist.
    Json config = {{"asset", "AudioConfig"}, {"data", {{"AudioMusicData", music}, {"AudioSoundData", other}}}};
    const std::string text = config.dump(1) + "\n";
    files.push_back({"resources/AudioConfig.json", {text.begin(), text.end()}});
    return files;
}

}  // namespace vorn::soundgen
