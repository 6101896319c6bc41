/*
 * Checks how the length of a frame turns into game time and fixed steps, and where the step
 * settings come from. A FixedCounter in the scene counts steps in two globals, which a test resets
 * before it runs frames of a known length and compares the count. The settings tests feed JSON
 * through the content folder or as text and read the result back from Time, including that a
 * rejected text leaves the old values in place.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace vorn {
namespace {

int g_fixed = 0;
float g_fixedDelta = 0;
struct FixedCounter : Script {
    void FixedUpdate() override {
        ++g_fixed;
        // Inside FixedUpdate deltaTime reads as the fixed step, not the length of the frame; the
        // tests check this copy.
        g_fixedDelta = Time::deltaTime();
    }
};

class TimeTest : public test::EngineTest {};

TEST_F(TimeTest, FixedStepsPerFrameFollowTheAccumulator) {
    struct Case {
        double dt;
        float scale;
        int frames;
        int expected;
    };
    // 0.1 s frames with a 0.02 s step: 5 per frame at scale 1, 2.5 at 0.5, none at 0.
    for (const Case& c : {Case{0.1, 1.0f, 1, 5}, Case{0.1, 0.5f, 2, 5}, Case{0.1, 0.0f, 3, 0}}) {
        test::EngineTest* self = this;
        (void)self;
        // A runtime for each case, so neither time left over from the last one nor its counter
        // adds to the count.
        Runtime local;
        GameObject::Create("F")->AddComponent<FixedCounter>();
        Time::SetFixedDeltaTime(0.02f);
        Time::SetTimeScale(c.scale);
        g_fixed = 0;
        // At scale 0.5 a frame brings 0.05 s: two steps with 0.01 s left over, then three from
        // 0.06 s, so five in two frames. Dropping the remainder would give four.
        local.RunFrames(c.frames, c.dt);
        EXPECT_EQ(g_fixed, c.expected) << "dt " << c.dt << " scale " << c.scale;
    }
}

TEST_F(TimeTest, LongFrameIsCappedAndFixedDeltaSeenInFixedUpdate) {
    GameObject::Create("F")->AddComponent<FixedCounter>();
    Time::SetFixedDeltaTime(0.02f);
    g_fixed = 0;
    // A frame of one second counts as 1/3 s, the default maximum. Divided by 0.02 that is 16.7
    // steps, so 16 or 17 depending on what was left over before. The unscaled delta keeps the full
    // second.
    Frames(1, 1.0);
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
    EXPECT_GE(g_fixed, 16);
    EXPECT_LE(g_fixed, 17);
    EXPECT_FLOAT_EQ(g_fixedDelta, 0.02f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
}

TEST_F(TimeTest, ProjectStepComesFromContentBeforeTheFirstScene) {
    content().Write("resources/Settings/Time.json", R"({"fixedDeltaTime": 0.015, "maximumDeltaTime": 0.25})");
    content().Write("scenes/S.json", R"({"objects": [{"name": "F"}]})");
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);  // the engine's own default
    // Boot reads the settings file on its way to the scene; until then the engine's default is in
    // force.
    ASSERT_TRUE(rt().Boot("S"));
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.015f);
    EXPECT_FLOAT_EQ(Time::configuredFixedDeltaTime(), 0.015f);
    EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 0.25f);
    GameObject::Create("F")->AddComponent<FixedCounter>();
    g_fixed = 0;
    Frames(2, 0.03);  // 0.06 s: four steps of 0.015
    EXPECT_EQ(g_fixed, 4);
    EXPECT_FLOAT_EQ(g_fixedDelta, 0.015f);
}

TEST_F(TimeTest, ShippedContentSetsTheProjectStep) {
    Runtime local(RuntimeOptions{VORN_CONTENT_DIR, {}});
    // No scene is booted here, so the settings of the shipped content have to be loaded by hand.
    ASSERT_TRUE(Time::LoadSettings());
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.015f);
    EXPECT_NEAR(Time::maximumDeltaTime(), 1.0f / 3.0f, 1e-6f);
}

TEST_F(TimeTest, BadTimeSettingsChangeNothing) {
    {
        LogCapture cap;
        EXPECT_FALSE(Time::LoadSettingsText(R"({"fixedDeltaTime": -1})"));
        EXPECT_TRUE(cap.Contains("Settings/Time.json: /fixedDeltaTime: expected a positive number"));
    }
    LogCapture quiet;
    // Not an object, a negative step, a step of the wrong type, a maximum of zero, a step longer
    // than the maximum, and broken JSON. The fourth has a valid step of 0.015 beside the bad
    // maximum, and that must not be taken over either: everything is checked before anything is
    // set.
    for (const char* text : {R"([1])", R"({"fixedDeltaTime": -1})", R"({"fixedDeltaTime": "fast"})",
                             R"({"fixedDeltaTime": 0.015, "maximumDeltaTime": 0})",
                             R"({"fixedDeltaTime": 0.5, "maximumDeltaTime": 0.1})", "{oops"}) {
        EXPECT_FALSE(Time::LoadSettingsText(text)) << text;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f) << text;
        EXPECT_FLOAT_EQ(Time::configuredFixedDeltaTime(), 0.02f) << text;
        EXPECT_NEAR(Time::maximumDeltaTime(), 1.0f / 3.0f, 1e-6f) << text;
    }
}

TEST_F(TimeTest, SuspendedApplicationStopsGameClocks) {
    Frames(10);
    const float t = Time::time();
    const long frames = Time::frameCount();
    Application::SetSuspended(true);
    // Frames are still asked for while suspended, but neither game time nor the frame count moves.
    Frames(30);
    EXPECT_FLOAT_EQ(Time::time(), t);
    EXPECT_EQ(Time::frameCount(), frames);
    Application::SetSuspended(false);
    Frames(1);
    EXPECT_GT(Time::time(), t);
}

}  // namespace
}  // namespace vorn
