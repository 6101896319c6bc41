/*
 * Fills a clip's sample buffer from synthesized tones, a WAV file or a caller's floats. The buffer
 * is made on demand: data() runs Build when none exists, and Build decodes the WAV if a path is
 * set and otherwise renders the tones. Clips loaded from content decode their WAV earlier, through
 * a wrapped field reader. Once a buffer exists, changing tones, sampleRate or seed does not render
 * it again. Buffers are held by shared pointer and SetData swaps in an edited copy, so whoever
 * holds the old one keeps reading unchanged samples.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace vorn {

namespace {
// Judges the text of the path by whole components: "a..b.wav" passes, while "audio/../x.wav" is
// refused although it would end up inside the folder.
bool SafeContentPath(const std::string& rel) {
    const std::filesystem::path p(rel);
    if (rel.empty() || p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
// The whole file in one read (a byte-by-byte stream copy took longer than the decode).
bool ReadClipFile(const std::string& file, std::vector<unsigned char>& bytes) {
    // With an error_code, a file system error gives false here instead of an exception.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    // Opened at the end so that tellg gives the size; seekg then goes back to the start for the
    // read.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file counts as read. FromWav then turns it down for lack of a header.
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}
}  // namespace

VORN_ASSET(AudioClip)

void Tone::Reflect(StructReflector<Tone>& r) {
    r.Field("wave", &Tone::wave)
        .Field("start", &Tone::start)
        .Field("duration", &Tone::duration)
        .Field("frequency", &Tone::frequency)
        .Field("endFrequency", &Tone::endFrequency)
        .Field("volume", &Tone::volume)
        .Field("attack", &Tone::attack)
        .Field("decay", &Tone::decay)
        .Field("sustain", &Tone::sustain)
        .Field("release", &Tone::release)
        .Field("vibratoRate", &Tone::vibratoRate)
        .Field("vibratoDepth", &Tone::vibratoDepth);
}

void AudioClip::Reflect(Reflector& r) {
    r.Field("tones", &AudioClip::tones)
        .Field("wav", &AudioClip::wav)
        .Field("sampleRate", &AudioClip::sampleRate)
        .Field("seed", &AudioClip::seed);
    // A WAV clip of the content is decoded as it loads, not on its first play inside a frame.
    // A file that cannot be read stays for the first play to report (and play silence).
    for (FieldInfo& f : r.info().fields) {
        if (f.name != "wav") continue;
        // The original reader is moved into the wrapper and runs first, since DecodeWav needs the
        // path it stores. The result of DecodeWav is ignored: on failure data_ stays empty, which
        // makes the first data() call go through Build and log the reason.
        f.read = [read = std::move(f.read)](const Json& j, Object* o, LoadContext& ctx) {
            read(j, o, ctx);
            static_cast<AudioClip*>(o)->DecodeWav();
        };
    }
}

bool AudioClip::DecodeWav() const {
    // Dropped before any check, so a reload with a new or empty path cannot go on playing the old
    // samples.
    data_.reset();
    if (wav.empty() || !SafeContentPath(wav)) return false;
    std::vector<unsigned char> bytes;
    if (!ReadClipFile(Application::contentPath() + "/" + wav, bytes)) return false;
    std::unique_ptr<AudioClip> loaded = FromWav(name(), bytes);
    if (!loaded) return false;
    // Shares the temporary clip's buffer, which outlives that clip through the shared pointer.
    data_ = loaded->data_;
    return true;
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, long frames, int channels, int frequency) {
    auto c = std::make_unique<AudioClip>();
    c->SetName(std::move(name));
    auto d = std::make_shared<AudioSamples>();
    d->channels = std::clamp(channels, 1, 2);
    d->frequency = std::clamp(frequency, 1000, 192000);
    // Sized in floats, not frames: 100 stereo frames take 200. A negative frame count gives an
    // empty buffer.
    d->samples.assign((size_t)std::max(0L, frames) * d->channels, 0.0f);
    c->data_ = std::move(d);
    return c;
}

// Stores the recipe and renders nothing; the first data() call does the work, and Build limits the
// frequency there.
std::unique_ptr<AudioClip> AudioClip::Synthesize(std::string name, std::vector<Tone> tones, int frequency) {
    auto c = std::make_unique<AudioClip>();
    c->SetName(std::move(name));
    c->tones = std::move(tones);
    c->sampleRate = frequency;
    return c;
}

float AudioClip::length() const {
    auto d = data();
    return d->frequency > 0 ? (float)((double)d->frames() / d->frequency) : 0.0f;
}

// Build sets data_ on each of its paths, even on failure, so the result is not null. The first
// call may read a file or render tones on the calling thread.
std::shared_ptr<const AudioSamples> AudioClip::data() const {
    if (!data_) Build();
    return data_;
}

// Overwrites part of the buffer without ever growing it. A stereo clip of 100 frames holds 200
// floats, so at offset 90 (float 180) up to 20 fit; more returns false and leaves the clip
// unchanged.
bool AudioClip::SetData(const std::vector<float>& interleaved, long offsetFrames) {
    if (!data_) Build();
    auto copy = std::make_shared<AudioSamples>(*data_);  // the mixer may still read the old buffer
    const size_t at = (size_t)std::max(0L, offsetFrames) * copy->channels;
    if (at + interleaved.size() > copy->samples.size()) return false;
    std::copy(interleaved.begin(), interleaved.end(), copy->samples.begin() + at);
    data_ = std::move(copy);
    return true;
}

namespace {

// Gives the level at x seconds into the tone. A zero attack or decay makes its range empty, so the
// division by it is not reached. With attack 0.005, decay 0.05, sustain 0.7, release 0.05 and
// duration 0.25, the release starts at 0.2 and x = 0.225 gives 0.7 * 0.5 = 0.35.
float Envelope(const Tone& t, float x) {
    const float a = std::max(t.attack, 0.0f), d = std::max(t.decay, 0.0f), r = std::max(t.release, 0.0f);
    const float s = Mathf::Clamp01(t.sustain);
    if (x < a) return x / a;
    if (x < a + d) return 1 - (1 - s) * (x - a) / d;
    const float relStart = std::max(a + d, t.duration - r);
    if (x < relStart) return s;
    if (r <= 0) return s;
    const float level = (relStart < a + d) ? 1.0f : s;
    return std::max(0.0f, level * (1 - (x - relStart) / r));
}

// Adds one tone to out, so overlapping tones sum. The noise state is passed by reference and
// carries on from one noise tone to the next instead of repeating the same run.
void Render(const Tone& t, int rate, uint32_t& noise, std::vector<float>& out) {
    if (t.duration <= 0 || t.frequency <= 0) return;
    const long first = (long)std::lround(std::max(0.0f, t.start) * rate);
    const long count = (long)std::lround(t.duration * rate);
    // Grows to the end of the latest tone, which sets the clip's length: start 0.5 and duration
    // 0.25 at 48000 give 24000 + 12000 = 36000 samples.
    if ((size_t)(first + count) > out.size()) out.resize(first + count, 0.0f);
    double phase = 0;
    const float f1 = t.endFrequency > 0 ? t.endFrequency : t.frequency;
    for (long i = 0; i < count; ++i) {
        const float x = (float)i / rate;
        const float u = (float)i / count;
        float f = t.frequency + (f1 - t.frequency) * u;
        if (t.vibratoRate > 0) f *= 1 + t.vibratoDepth * std::sin(2 * Mathf::PI * t.vibratoRate * x);
        // Phase is counted in cycles and summed step by step, so a sweep or vibrato bends the
        // pitch without jumps in the wave. Wrapping it to 0..1 keeps the later float casts
        // precise.
        phase += f / rate;
        phase -= std::floor(phase);
        float v = 0;
        switch (t.wave) {
            case Waveform::Sine: v = std::sin(2 * Mathf::PI * (float)phase); break;
            case Waveform::Square: v = phase < 0.5 ? 1.0f : -1.0f; break;
            case Waveform::Triangle: v = 4 * std::fabs((float)phase - 0.5f) - 1; break;
            case Waveform::Saw: v = 2 * (float)phase - 1; break;
            case Waveform::Noise:
                // A linear congruential step that wraps at 32 bits. The low 8 bits, the least
                // random ones, are dropped; the other 24 divided by 2^23, less 1, span -1 to just
                // under 1.
                noise = noise * 1664525u + 1013904223u;
                v = (float)(noise >> 8) / (float)(1u << 23) - 1.0f;
                break;
        }
        out[first + i] += v * t.volume * Envelope(t, x);
    }
}

}  // namespace

void AudioClip::Build() const {
    auto d = std::make_shared<AudioSamples>();
    d->frequency = std::clamp(sampleRate, 8000, 96000);
    if (!wav.empty()) {
        std::string error;
        std::unique_ptr<AudioClip> loaded;
        if (!SafeContentPath(wav)) {
            error = "the path must stay inside the content folder";
        } else {
            std::vector<unsigned char> bytes;
            if (!ReadClipFile(Application::contentPath() + "/" + wav, bytes)) {
                error = "cannot open the file";
            } else {
                loaded = FromWav(name(), bytes, &error);
            }
        }
        if (loaded) {
            data_ = loaded->data_;
            return;
        }
        Log::Error("audio clip '" + name() + "': " + wav + ": " + error + "; the clip is silent");
        // Keeping the empty buffer makes the failure stick, so later data() calls neither retry
        // the file nor log again.
        data_ = std::move(d);
        return;
    }
    uint32_t noise = (uint32_t)(seed * 7919.0f) + 1;
    for (const Tone& t : tones) Render(t, d->frequency, noise, d->samples);
    // Clamped after all tones are summed, since two tones peaking at 0.7 together reach 1.4.
    for (float& s : d->samples) s = std::clamp(s, -1.0f, 1.0f);
    data_ = std::move(d);
}

std::unique_ptr<AudioClip> AudioClip::FromWav(std::string name, const std::vector<unsigned char>& b, std::string* error) {
    auto fail = [&](const char* what) -> std::unique_ptr<AudioClip> {
        if (error) *error = what;
        return nullptr;
    };
    // WAV numbers are little-endian; building them from bytes works at odd addresses and on any
    // host. Neither helper checks bounds, so callers must know the bytes exist.
    auto u16 = [&](size_t at) { return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    size_t dataAt = 0, dataSize = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap. A data
        // chunk that claims too much is cut to what is there; for other chunks it is an error.
        if (size > b.size() - body) {
            if (std::memcmp(b.data() + at, "data", 4) != 0) return fail("truncated chunk");
        }
        const size_t avail = std::min<size_t>(size, b.size() - body);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (avail < 16) return fail("short fmt chunk");
            format = (int)u16(body);
            channels = (int)u16(body + 2);
            rate = (int)u32(body + 4);
            bits = (int)u16(body + 14);
            // 0xFFFE marks the extensible header, whose real format code is the first two bytes of
            // the subformat at offset 24, hence the need for 26 bytes.
            if (format == 0xFFFE && avail >= 26) format = (int)u16(body + 24);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            dataAt = body;
            dataSize = avail;
        }
        // RIFF pads chunks to an even length: a 5-byte body is followed by one filler byte.
        at = body + avail + (avail & 1);
    }
    if (!format) return fail("no fmt chunk");
    // Zero can stand for "not found" because a chunk body starts at byte 20 or later.
    if (!dataAt) return fail("no data chunk");
    if (channels < 1 || channels > 2) return fail("only mono and stereo are supported");
    if (rate < 1000 || rate > 192000) return fail("unsupported sample rate");
    const bool isFloat = format == 3;
    if (!(format == 1 || (isFloat && bits == 32))) return fail("unsupported sample format");
    if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32) return fail("unsupported bit depth");
    const size_t bytesPer = bits / 8;
    const size_t count = dataSize / bytesPer;
    // Whole frames are kept and a partial last one dropped: 10 bytes of 16-bit stereo are 5
    // samples, so 2 frames. The checks above lie within Create's limits, so it changes neither
    // channels nor rate.
    auto clip = Create(std::move(name), (long)(count / channels), channels, rate);
    auto& out = std::const_pointer_cast<AudioSamples>(clip->data_)->samples;
    for (size_t i = 0; i < (count / channels) * channels; ++i) {
        const unsigned char* p = b.data() + dataAt + i * bytesPer;
        float v = 0;
        if (isFloat) {
            std::memcpy(&v, p, 4);
            // std::clamp would let a NaN through, so non-finite samples become silence first.
            if (!std::isfinite(v)) v = 0;
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes
            // about 0.992.
            v = (p[0] - 128) / 128.0f;
        } else if (bits == 16) {
            v = (int16_t)(p[0] | (p[1] << 8)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go to the top of the int so that the shift back by 8 carries the
            // sign: bytes 00 00 80 give -8388608, hence -1.
            int32_t s = (p[0] << 8) | (p[1] << 16) | (p[2] << 24);
            v = (s >> 8) / 8388608.0f;
        } else {
            int32_t s;
            std::memcpy(&s, p, 4);
            v = (float)(s / 2147483648.0);
        }
        out[i] = std::clamp(v, -1.0f, 1.0f);
    }
    return clip;
}

}  // namespace vorn
