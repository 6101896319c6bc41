/*
 * Checks how animation clips are read from JSON and sampled. The fixture writes a clip as a
 * content file and loads it through Resources, so reading, checking and preparing the curves are
 * exercised together; the tests then sample the curves directly at chosen times. Expected values
 * are worked out by hand for the interpolation kinds, given tangents, rotations and loop seams.
 * Sampling with a remembered segment is held to the plain search bit for bit, and faulty clips
 * must fail to load with an error that names the file and the place in it.
 */
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

class AnimationClipTest : public test::EngineTest {
protected:
    // Wraps the given data in the asset's envelope and loads it. The name is the same on each
    // call, so a test loads one clip this way; the test of bad content, which needs many, writes
    // its own files.
    AnimationClip* Load(const std::string& data) {
        content().Write("resources/Anim/C.json", R"({"asset": "AnimationClip", "data": )" + data + "}");
        return Resources::Load<AnimationClip>("Anim/C");
    }
    // A sample is four floats whatever the property. For a rotation they are a quaternion in x, y,
    // z, w order, turned into degrees here so that the expectations stay readable.
    static Vector3 Euler(const glm::vec4& q) { return Quaternion(q.x, q.y, q.z, q.w).eulerAngles(); }
};

TEST_F(AnimationClipTest, InterpolationsBetweenKeys) {
    // A key's interpolation rules the stretch that leaves it: from 0 to 1 s the values run
    // straight, from 1 to 2 s they hold, and from 2 s on they are smooth. The last key uses the
    // object form to show that the two forms mix.
    AnimationClip* clip = Load(R"({"length": 3, "curves": [
      {"path": "A", "property": "localPosition", "keys": [
        [0, [0, 0, 0], "linear"], [1, [2, 4, -2], "constant"], [2, [0, 10, 0]],
        {"time": 3, "value": [1, 0, 0]}]},
      {"path": "B", "property": "localScale", "keys": [
        {"time": 0, "value": [1, 1, 1], "outTangent": 4}, {"time": 1, "value": [1, 1, 1], "inTangent": [0, 0, 0]}]}]})");
    ASSERT_NE(clip, nullptr);
    const ClipCurve& a = clip->curves[0];
    struct Case {
        float time, x, y;
    };
    // Times outside the keys take the nearest end: -1 gives the first key and 9 the last. At 1.999
    // the constant stretch still holds (2, 4), and exactly at 2 the next key's value is there.
    for (const Case c : {Case{-1, 0, 0}, Case{0.5f, 1, 2}, Case{1, 2, 4}, Case{1.5f, 2, 4}, Case{1.999f, 2, 4},
                         Case{2, 0, 10}, Case{3, 1, 0}, Case{9, 1, 0}}) {
        const glm::vec4 v = a.Sample(c.time);
        EXPECT_NEAR(v.x, c.x, 1e-4f) << c.time;
        EXPECT_NEAR(v.y, c.y, 1e-4f) << c.time;
    }
    // Smooth from 10 to 0 (a peak: flat there) and to 1 (an end: flat): it stays between its keys.
    for (float t = 2; t <= 3; t += 0.05f) {
        EXPECT_LE(a.Sample(t).y, 10.0f + 1e-4f);
        EXPECT_GE(a.Sample(t).y, -1e-4f);
    }
    EXPECT_NEAR(a.Sample(2.01f).y, 10, 0.01f) << "flat at the peak";
    // A given tangent: slope 4 leaving the first key, flat into the second.
    const ClipCurve& b = clip->curves[1];
    // The slope is measured over the first millisecond. The curve there is 1 + 4t(1 - t)^2, which
    // gives about 3.99, well within the tolerance of 0.05.
    EXPECT_NEAR((b.Sample(0.001f).x - b.Sample(0).x) / 0.001f, 4, 0.05f);
    EXPECT_NEAR(b.Sample(0.5f).x, 1 + 4 * 0.125f, 1e-4f);  // Hermite h10(0.5) = 1/8
}

// Sampling from the last segment finds the same key as a search from the start, whatever the
// order of times: playing on, looping back, jumping, standing still, keys at equal times.
TEST_F(AnimationClipTest, SamplingFromTheLastKeyIsBitIdenticalToASearch) {
    AnimationClip* clip = Load(R"({"length": 4, "curves": [
      {"path": "A", "property": "localPosition", "keys": [
        [0, [0, 0, 0], "linear"], [0.5, [2, 4, -2], "constant"], [1, [0, 10, 0]], [1.2, [3, 1, 0]],
        [1.7, [1, 0, 5]], [2.2, [0, 0, 0], "linear"], [4, [1, 1, 1]]]},
      {"path": "B", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0], "linear"],
        [2, [40, 350, 0]], [3, [0, 10, 80], "constant"], [4, [0, 0, 0]]]}]})");
    ASSERT_NE(clip, nullptr);
    std::vector<float> times;
    // The run starts before the first key and ends past the last, so the clamped ends are sampled
    // with a hint too.
    for (float t = -0.3f; t < 4.5f; t += 1.0f / 60) times.push_back(t);         // playing on
    for (float t = 4.2f; t > -0.2f; t -= 0.37f) times.push_back(t);            // backwards
    for (float t : {1.0f, 1.0f, 0.99999f, 3.9f, 0.1f, 2.2f, 2.2f, 1.7f, 5.0f, 0.5f, 0.0f})
        times.push_back(t);                                                    // jumps, repeats
    for (int loop = 0; loop < 3; ++loop)
        for (float t = 0; t < 4; t += 0.3f) times.push_back(t);                // wrapping round
    for (const ClipCurve& c : clip->curves) {
        // The hint is handed back in with the next time, so each sample starts from wherever the
        // one before it ended. It starts at 0 again for the next curve.
        uint32_t hint = 0;
        for (float t : times) {
            const glm::vec4 a = c.Sample(t, hint), b = c.Sample(t);
            // The bytes are compared and not the values within a tolerance: the hint may change
            // how fast a key is found, but not one bit of the result.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << c.path << " at " << t;
        }
    }
    // A hint left from a longer curve (keys edited since) is only a starting guess.
    uint32_t stale = 50;
    const glm::vec4 a = clip->curves[0].Sample(1.2f, stale), b = clip->curves[0].Sample(1.2f);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(AnimationClipTest, RotationKeysAreEulerDegreesInterpolatedAsQuaternions) {
    AnimationClip* clip = Load(R"({"curves": [
      {"path": "", "property": "localRotation", "keys": [[0, [0, 0, 0], "linear"], [1, [0, 90, 0], "linear"],
                                                        [2, [0, 350, 0]]]},
      {"path": "", "property": "active", "keys": [[0, true], [0.5, 0], [1.5, true]]}]})");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length, 2) << "without a length the clip ends at its last key";
    const ClipCurve& r = clip->curves[0];
    EXPECT_NEAR(Euler(r.Sample(0.5f)).y, 45, 1e-3f);
    // A quarter of the way to 90 degrees is 22.5. A plain lerp of the quaternions, normalized
    // afterwards, would give about 21.6 and fail.
    EXPECT_NEAR(Euler(r.Sample(0.25f)).y, 22.5f, 1e-3f) << "slerp keeps an even pace";
    // 90 -> 350 is 100 degrees the short way round, through 0 never through 180.
    for (float t = 1; t <= 2; t += 0.1f) {
        const float y = Euler(r.Sample(t)).y;
        EXPECT_TRUE(y <= 90.01f || y >= 349.99f) << t << " " << y;
    }
    EXPECT_NEAR(glm::length(r.Sample(1.37f)), 1, 1e-5f);
    // Active is sampled as 1 or 0 in x. Its keys may be written as booleans or as numbers, as the
    // second key shows.
    const ClipCurve& on = clip->curves[1];
    EXPECT_EQ(on.Sample(0.49f).x, 1);
    EXPECT_EQ(on.Sample(0.5f).x, 0);
    EXPECT_EQ(on.Sample(1.4f).x, 0) << "active steps, never blends";
    EXPECT_EQ(on.Sample(1.5f).x, 1);
}

TEST_F(AnimationClipTest, SmoothLoopsRunOnAcrossTheSeam) {
    // The shape resembles one turn of a sine. Across the seam the neighbours are -1 at 0.75 and 1
    // at 0.25, which lie 0.5 s apart when the clip loops: a slope of 4 through the zero at the
    // ends.
    const char* curve = R"([{"path": "", "property": "localPosition", "keys": [
        [0, [0, 0, 0]], [0.25, [1, 0, 0]], [0.5, [0, 0, 0]], [0.75, [-1, 0, 0]], [1, [0, 0, 0]]]}])";
    AnimationClip* loop = Load(std::string(R"({"length": 1, "loop": true, "curves": )") + curve + "}");
    ASSERT_NE(loop, nullptr);
    const float h = 1e-3f;
    const ClipCurve& c = loop->curves[0];
    const float slopeIn = (c.Sample(1).x - c.Sample(1 - h).x) / h, slopeOut = (c.Sample(h).x - c.Sample(0).x) / h;
    EXPECT_GT(slopeOut, 3);
    EXPECT_NEAR(slopeIn, slopeOut, 0.05f);
    loop->loop = false;
    // The tangents at the ends depend on the loop flag, so the clip is prepared again after the
    // flag changes. The curve reference taken above stays in use, so this must work on the curves
    // in place.
    loop->Prepare();
    EXPECT_NEAR((c.Sample(h).x - c.Sample(0).x) / h, 0, 0.05f) << "a clip that does not loop starts flat";
}

TEST_F(AnimationClipTest, BadContentNamesFileAndPath) {
    struct Case {
        const char* data;
        const char* message;
    };
    // Each text is paired with the place and the words expected for it. The place is a path from
    // the root of the JSON: keys/1/0 is the time of the second key when a key is written as a
    // list.
    const Case cases[] = {
        {R"({"length": -1})", "/data/length: a clip's length cannot be negative"},
        {R"({"length": 1, "curves": [{"path": "A", "property": "localPosition", "keys": [[0, [0,0,0]], [2, [0,0,0]]]}]})",
         "/data/curves/0/keys/1: the key at 2 s lies past the clip's length (1 s)"},
        {R"({"curves": [{"path": "A", "property": "localPosition", "keys": [[0.5, [0,0,0]], [0.5, [1,0,0]]]}]})",
         "/data/curves/0/keys/1/0: key times must rise: 0.5 s follows 0.5 s"},
        {R"({"curves": [{"path": "A", "property": "localScale", "keys": [{"time": -0.1, "value": [1,1,1]}]}]})",
         "/data/curves/0/keys/0/time: a key's time cannot be negative"},
        {R"({"curves": [{"path": "A", "property": "position", "keys": [[0, [0,0,0]]]}]})",
         "/data/curves/0/property: unknown value 'position'"},
        {R"({"curves": [{"path": "A", "keys": [[0, [0,0,0]]]}]})", "/data/curves/0: the curve names no \"property\""},
        {R"({"curves": [{"path": "A", "property": "localPosition", "keys": []}]})",
         "/data/curves/0/keys: expected a list of at least one key"},
        {R"({"curves": [{"path": "A", "property": "active", "keys": [[0, [1, 0, 0]]]}]})",
         "/data/curves/0/keys/0/1: expected true or false"},
        {R"({"curves": [{"path": "A", "property": "localPosition",
             "keys": [{"time": 0, "value": [0,0,0], "inTangent": 1, "interpolation": "linear"}]}]})",
         "/data/curves/0/keys/0: a key gives tangents or an interpolation, not both"},
        {R"({"curves": [{"path": "A", "property": "localPosition", "keys": [[0, [0,0,0]]]},
                        {"path": "A", "property": "localPosition", "keys": [[0, [1,0,0]]]}]})",
         "/data/curves/1: a second curve for 'A' localPosition"},
        {R"({"curves": [{"path": "A", "property": "localPosition", "keys": [[0, [0,0,0], "bouncy"]]}]})",
         "/data/curves/0/keys/0/2: unknown value 'bouncy'"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new name for each case, so that no load can meet what an earlier one left behind.
        const std::string name = "Anim/Bad" + std::to_string(i++);
        content().Write("resources/" + name + ".json", std::string(R"({"asset": "AnimationClip", "data": )") + c.data + "}");
        LogCapture cap;
        // One bad key or curve refuses the whole clip; no half-read clip is handed out.
        EXPECT_EQ(Resources::Load<AnimationClip>(name), nullptr) << c.data;
        EXPECT_TRUE(cap.Contains(LogLevel::Error, name + ".json: " + c.message))
            << c.data << "\n" << (cap.Lines().empty() ? "(no line)" : cap.Lines()[0].text);
    }
}

}  // namespace
}  // namespace vorn
