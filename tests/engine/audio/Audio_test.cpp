// Audio on the null back end: clip lengths from synthesis and WAV, isPlaying ending at the
// clip's end, loops, enable/disable, suspension, and 3D fall-off.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioWorld.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The caller owns the clip and has to keep it alive while a source uses it; the tests hold it in a
// local and hand over the raw pointer.
std::unique_ptr<AudioClip> Beep(float seconds) {
    Tone t;
    t.duration = seconds;
    return AudioClip::Synthesize("Beep", {t});
}

// Builds a 16-bit PCM WAV in memory. Samples are interleaved, so their count covers all channels
// together: four values with two channels make two sample frames. Numbers are copied in host byte
// order, which matches the format only on a little-endian machine.
std::vector<unsigned char> Wav16(int channels, int rate, const std::vector<int16_t>& samples) {
    std::vector<unsigned char> b;
    auto put = [&](const void* p, size_t n) { b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 36 bytes of remaining header plus the data. Four
    // samples give 36 + 8 = 44 in a file of 52 bytes.
    u32(36 + (uint32_t)samples.size() * 2);
    put("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32((uint32_t)rate);
    u32((uint32_t)(rate * channels * 2));
    u16((uint16_t)(channels * 2));
    u16(16);
    put("data", 4);
    u32((uint32_t)samples.size() * 2);
    put(samples.data(), samples.size() * 2);
    return b;
}

TEST(AudioClipTest, SynthesisedLengthCoversEveryTone) {
    Tone a, b;
    a.duration = 0.2f;
    b.start = 0.1f;
    b.duration = 0.4f;
    b.wave = Waveform::Noise;
    b.endFrequency = 100;
    auto clip = AudioClip::Synthesize("Two", {a, b}, 48000);
    // The second tone ends last, at 0.1 + 0.4 = 0.5 s, which at 48000 Hz is 24000 samples. Adding
    // up the durations would wrongly give 0.6 s.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
    EXPECT_EQ(clip->samples(), 24000);
    EXPECT_EQ(clip->channels(), 1);
    float peak = 0;
    for (float s : clip->data()->samples) peak = std::max(peak, std::fabs(s));
    // The tones overlap from 0.1 to 0.2 s, so the bounds check that the mix is audible and still
    // stays within full scale.
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
}

TEST(AudioClipTest, WavRoundTripAndErrors) {
    auto clip = AudioClip::FromWav("w", Wav16(2, 22050, {0, 16384, -32768, 32767}));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    // Counted per channel: four interleaved values over two channels. The data itself stays
    // interleaved and is scaled by 1 / 32768, so 16384 reads as 0.5 and -32768 as -1.
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_FLOAT_EQ(clip->data()->samples[1], 0.5f);
    EXPECT_FLOAT_EQ(clip->data()->samples[2], -1.0f);

    struct Bad {
        std::vector<unsigned char> bytes;
        const char* error;
    };
    auto noData = Wav16(1, 8000, {});
    // The RIFF header and format chunk take 12 + 24 = 36 bytes, so the cut falls just before the
    // "data" tag. Without it the file would still have a data chunk, only an empty one.
    noData.resize(36);  // cut before the data chunk
    const Bad cases[] = {{{}, "not a RIFF WAVE"}, {Wav16(3, 8000, {1, 2, 3}), "mono and stereo"}, {noData, "no data"}};
    for (const Bad& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::FromWav("bad", c.bytes, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

class AudioTest : public test::EngineTest {
protected:
    AudioSource* MakeSource(AudioClip* clip, bool playOnAwake = false) {
        GameObject* go = GameObject::Create("Speaker");
        // The object stays inactive while the component is set up, so clip and playOnAwake are
        // already in place when activation makes the source decide whether to play.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        return s;
    }
};

// A content clip's WAV is read as it loads (here the file is gone before the first play); a file
// that cannot be read is reported on the first play, as a clip made by code is decoded then.
TEST_F(AudioTest, ContentWavIsDecodedWhenItLoads) {
    const auto bytes = Wav16(1, 8000, {0, 16384, -32768, 32767});
    // Built from a byte range because the WAV contains zero bytes, which would end a string made
    // from a plain char pointer.
    const std::string wav(bytes.begin(), bytes.end());
    content().Write("audio/W.wav", wav);
    content().Write("resources/Audio/W.json", R"({"asset": "AudioClip", "data": {"wav": "audio/W.wav"}})");
    content().Write("resources/Audio/Bad.json", R"({"asset": "AudioClip", "data": {"wav": "audio/Gone.wav"}})");
    // Writing a file beneath it makes Folder.wav a directory, a path that exists but cannot be
    // read as a clip.
    content().Write("audio/Folder.wav/x", "");
    content().Write("resources/Audio/Dir.json", R"({"asset": "AudioClip", "data": {"wav": "audio/Folder.wav"}})");
    LogCapture cap;
    auto* clip = Resources::Load<AudioClip>("Audio/W");
    auto* bad = Resources::Load<AudioClip>("Audio/Bad");
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(bad, nullptr);
    std::filesystem::remove(content().path() + "/audio/W.wav");
    EXPECT_FALSE(cap.Contains("Gone.wav")) << "reported on first play, as before";
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_FLOAT_EQ(clip->data()->samples[1], 0.5f);
    // Asking for the sample count is what triggers the decode and the error here, so the check
    // that nothing was logged has to come before it.
    EXPECT_EQ(bad->samples(), 0);
    EXPECT_TRUE(cap.Contains("audio/Gone.wav: cannot open the file; the clip is silent"));
    auto* dir = Resources::Load<AudioClip>("Audio/Dir");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->samples(), 0) << "a folder is no file";

    AudioClip made;
    made.wav = "audio/Later.wav";
    content().Write("audio/Later.wav", wav);
    EXPECT_EQ(made.samples(), 4) << "a clip made at run time decodes on first use";
}

TEST_F(AudioTest, IsPlayingTurnsFalseAtTheClipEnd) {
    auto clip = Beep(0.5f);
    AudioSource* s = MakeSource(clip.get());
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(28);  // 0.467 s
    EXPECT_TRUE(s->isPlaying());
    // A frame advances the clock by 1/60 s. The 0.5 s clip ends at frame 30, so the checks at 28
    // and 32 frames sit on either side of the end, and time falls back to 0 once it has finished.
    EXPECT_NEAR(s->time(), 28 / 60.0f, 1e-3f);
    Frames(4);  // 0.533 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioTest, LoopKeepsPlayingAndStopEndsIt) {
    auto clip = Beep(0.25f);
    AudioSource* s = MakeSource(clip.get());
    s->loop = true;
    s->Play();
    // 40 frames are 0.667 s, more than two passes of the clip, so time has to wrap to stay below
    // its length.
    Frames(40);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->time(), 0.25f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayAgainRestartsFromTheBeginning) {
    auto clip = Beep(0.5f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    Frames(20);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0);
    // 20 + 28 frames are 0.8 s in total, past the clip's 0.5 s. It can only still be playing if
    // the second Play restarted it.
    Frames(28);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, DisablingStopsAndEnablingPlaysOnAwakeAgain) {
    auto clip = Beep(1);
    AudioSource* s = MakeSource(clip.get(), true);
    EXPECT_TRUE(s->isPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    // Changed while the object is inactive, so the next activation finds it off and stays silent.
    s->playOnAwake = false;
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayWithoutAClipDoesNothing) {
    AudioSource* s = MakeSource(nullptr);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    Frames(2);
}

TEST_F(AudioTest, TimeStandsStillWhileSuspended) {
    auto clip = Beep(0.5f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    Frames(10);
    const float t = s->time();
    Application::SetSuspended(true);
    // 60 frames would be a full second, twice the clip's length, so a clock that kept running
    // would have ended playback.
    Frames(60);
    Application::SetSuspended(false);
    EXPECT_FLOAT_EQ(s->time(), t);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, LinearFallOffToTheMaximumDistance) {
    GameObject* ears = GameObject::Create("Ears");
    ears->AddComponent<AudioListener>();
    auto clip = Beep(1);
    AudioSource* s = MakeSource(clip.get());
    s->spatialBlend = 1;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->minDistance = 1;
    s->maxDistance = 11;
    s->volume = 0.8f;
    struct Case {
        float distance, gain;
    };
    // Full volume up to minDistance, then a straight line down to zero at maxDistance, clamped
    // beyond both. At 6 the factor is (11 - 6) / (11 - 1) = 0.5, so the gain is 0.8 * 0.5 = 0.4.
    // The listener was never moved, so z is the distance.
    const Case cases[] = {{0, 0.8f}, {1, 0.8f}, {6, 0.4f}, {11, 0}, {30, 0}};
    for (const Case& c : cases) {
        s->transform()->SetPosition({0, 0, c.distance});
        EXPECT_NEAR(s->EffectiveGain(), c.gain, 1e-4f) << c.distance;
    }
    s->spatialBlend = 0;  // 2D ignores distance
    EXPECT_NEAR(s->EffectiveGain(), 0.8f, 1e-4f);
    s->mute = true;
    EXPECT_EQ(s->EffectiveGain(), 0);
}

TEST_F(AudioTest, BackEndReceivesStartsStopsAndGains) {
    // Notes starts and stops by voice number, with an L for looping ones. Pause and gain calls are
    // swallowed so that they cannot disturb the exact list compared at the end.
    struct Recorder : AudioBackend {
        std::vector<std::string> calls;
        void Start(int v, std::shared_ptr<const AudioSamples>, double, bool loop, float) override {
            calls.push_back("start" + std::to_string(v) + (loop ? "L" : ""));
        }
        void Stop(int v) override { calls.push_back("stop" + std::to_string(v)); }
        void SetPaused(int, bool) override {}
        void SetGains(int, float, float) override {}
    };
    auto rec = std::make_shared<Recorder>();
    // Installed before the source plays so that the start is recorded. The test keeps its own
    // shared pointer to read the calls afterwards.
    AudioWorld::Get().SetBackend(rec);
    auto clip = Beep(0.1f);
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    Frames(10);
    // Ten frames are 0.167 s, longer than the 0.1 s clip. The test never calls Stop, so the
    // recorded stop comes from the clip running out.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"start1", "stop1"}));
}

}  // namespace
}  // namespace vorn
