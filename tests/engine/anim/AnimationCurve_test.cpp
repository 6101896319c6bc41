/*
 * Checks the free-standing float curve: its values between and beyond its keys, how keys are added
 * and removed, and how it is read from and written to content. Most checks go through Evaluate,
 * with expected values simple enough to work out by hand. Reading goes through the codec with a
 * load context, and a read that throws must leave its target unchanged.
 */
#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorn {
namespace {

struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float t;
    float expected;
};

// On this ramp the value equals the time, so what Evaluate returns is the wrapped time itself:
// 2.25 gives 0.25 when looping, and 1.25 gives 0.75 when it runs back.
AnimationCurve Wrapped(WrapMode mode) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 1);
    c.preWrapMode = c.postWrapMode = mode;
    return c;
}

TEST(AnimationCurve, Evaluate) {
    const float inf = std::numeric_limits<float>::infinity();
    // Smoothstep is 3t^2 - 2t^3, so at 0.25 it gives 0.1875 - 0.03125 = 0.15625. An infinite
    // tangent makes a step: the curve stays at 1 until the next key.
    const CurveCase cases[] = {
        {"ease in-out is smoothstep", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease in-out scaled", AnimationCurve::EaseInOut(0, 10, 2, 20), 1, 15},
        {"linear", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1},
        {"clamped before", AnimationCurve::Linear(1, 2, 2, 4), -5, 2},
        {"clamped after", AnimationCurve::Linear(1, 2, 2, 4), 9, 4},
        {"loop", Wrapped(WrapMode::Loop), 2.25f, 0.25f},
        {"loop before", Wrapped(WrapMode::Loop), -0.25f, 0.75f},
        {"ping-pong", Wrapped(WrapMode::PingPong), 1.25f, 0.75f},
        {"step tangent", AnimationCurve({Keyframe(0, 1, 0, inf), Keyframe(1, 5)}), 0.9f, 1},
        {"three keys, middle", AnimationCurve({Keyframe(0, 0), Keyframe(1, 2), Keyframe(2, 0)}), 1, 2},
        {"single key", AnimationCurve({Keyframe(3, 7)}), 0, 7},
        {"no keys", AnimationCurve(), 0.5f, 0},
        {"keys sorted", AnimationCurve({Keyframe(1, 1, 1, 1), Keyframe(0, 0, 1, 1)}), 0.5f, 0.5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurve, AddKeyKeepsOrderAndRefusesDuplicates) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 1), 0);
    // AddKey returns the index the key ends up at. Time 0 sorts before the key at 1, so this is 0
    // again, and a second key at time 1 is refused with -1.
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 5), -1);
    EXPECT_EQ(c.length(), 2);
    c.RemoveKey(7);  // out of range: nothing
    EXPECT_EQ(c.length(), 2);
}

TEST(AnimationCurve, ContentForms) {
    LoadContext ctx("curve.json");
    AnimationCurve c;
    Codec<AnimationCurve>::Read(Json::parse(R"([[0, 0], [1, 1]])"), c, ctx);
    EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-5f);
    // The short form of a key is time, value, in tangent, out tangent. With slope 1 out of the
    // first key and into the second the curve is straight, so 1.5 loops back to 0.5 and gives 0.5.
    Codec<AnimationCurve>::Read(
        Json::parse(
            R"({"keys": [{"time": 0, "value": 0, "outTangent": 1}, [1, 1, 1, 0]], "postWrapMode": "Loop"})"),
        c, ctx);
    EXPECT_NEAR(c.Evaluate(1.5f), 0.5f, 1e-5f);
    EXPECT_EQ(c.postWrapMode, WrapMode::Loop);

    AnimationCurve back;
    // Written and read back, the curve must keep its tangents and its wrap mode, or 1.5 would no
    // longer give 0.5.
    Codec<AnimationCurve>::Read(Codec<AnimationCurve>::Write(c), back, ctx);
    EXPECT_NEAR(back.Evaluate(1.5f), 0.5f, 1e-5f);

    // A key without a value, a bare name, an unknown member and a misspelt one: each must throw
    // instead of being skipped.
    for (const char* bad : {R"([[0]])", R"("EaseInOut")", R"({"keys": [], "extra": 1})", R"([{"tme": 0}])"}) {
        AnimationCurve keep = AnimationCurve::Linear(0, 0, 1, 1);
        EXPECT_THROW(Codec<AnimationCurve>::Read(Json::parse(bad), keep, ctx), ContentError) << bad;
        EXPECT_NEAR(keep.Evaluate(0.5f), 0.5f, 1e-5f) << "a failed read leaves the curve as it was";
    }
}

}  // namespace
}  // namespace vorn
