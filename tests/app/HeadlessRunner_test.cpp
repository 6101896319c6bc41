#include "app/HeadlessRunner.h"

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

bool Parse(std::vector<const char*> args, CommandLine& cmd, std::string& error) {
    args.insert(args.begin(), "vornrun");
    return cmd.Parse(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLineTest, OptionsAndTheirErrors) {
    CommandLine cmd;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--seconds", "2.5", "--seed=7", "--scene", "M0", "--ads-fill-rate=0.5"}, cmd, error));
    EXPECT_TRUE(cmd.headless);
    EXPECT_DOUBLE_EQ(cmd.seconds, 2.5);
    EXPECT_EQ(cmd.seed, 7u);
    EXPECT_EQ(cmd.scene, "M0");
    EXPECT_EQ(cmd.extra, (std::vector<std::string>{"--ads-fill-rate=0.5"}));
    CommandLine shot;
    ASSERT_TRUE(Parse({"--screenshot", "a.png", "--width", "640"}, shot, error));
    EXPECT_EQ(shot.extra, (std::vector<std::string>{"--screenshot=a.png", "--width=640"}));
    const std::pair<std::vector<const char*>, std::string> bad[] = {
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "ten"}, "--seconds needs a number"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--frame-time", "0"}, "--frame-time needs a number in (0, 1]"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const auto& [args, expected] : bad) {
        CommandLine c;
        std::string e;
        EXPECT_FALSE(Parse(args, c, e));
        EXPECT_NE(e.find(expected), std::string::npos) << e;
    }
}

TEST(HeadlessRunnerTest, RunsTheSandboxAndReports) {
    test::TempDir data;
    CommandLine cmd;
    cmd.headless = true;
    cmd.seconds = 2;
    cmd.seed = 1;
    cmd.dataDir = data.path();
    const RunReport r = RunHeadless(cmd, "Sandbox");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.frames, 120);
    EXPECT_NEAR(r.simulatedSeconds, 2.0, 1e-9);
    EXPECT_NE(FormatReport(r).find("frames run: 120"), std::string::npos);
}

TEST(HeadlessRunnerTest, MissingSceneFailsCleanly) {
    test::TempDir data;
    CommandLine cmd;
    cmd.dataDir = data.path();
    LogCapture cap;
    EXPECT_FALSE(RunHeadless(cmd, "NoSuchScene").ok);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "NoSuchScene"));
}

}  // namespace
}  // namespace vorn
