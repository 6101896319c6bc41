/*
 * Parses command lines in memory and calls the headless runner in-process, then checks the option
 * values, the exact error texts, and the run report with its exit code. The parsing tests start no
 * engine, while each run test points the runner at its own temporary data folder so that no stored
 * settings pass from one run to the next. A report keeps two results apart, whether the scene ran
 * and whether its data was saved, and the exit code is 0 only when both held in the runs below.
 */
#include "app/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Puts a program name in front because the parser takes a main-style list and does not read its
// first entry as an option. The list is taken by value, so the insert leaves the caller's table
// unchanged.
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
    // An option the parser does not own is handed on in extra and not refused; a later stage
    // judges it.
    EXPECT_EQ(cmd.extra, (std::vector<std::string>{"--ads-fill-rate=0.5"}));
    CommandLine shot;
    ASSERT_TRUE(Parse({"--screenshot", "a.png", "--width", "640"}, shot, error));
    // A value typed as a separate word is joined to its option with '=', so both spellings reach
    // extra in the same form.
    EXPECT_EQ(shot.extra, (std::vector<std::string>{"--screenshot=a.png", "--width=640"}));
    const std::pair<std::vector<const char*>, std::string> bad[] = {
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "ten"}, "--seconds needs a number from 0 to 1000000"},
        {{"--seconds", "1e300"}, "--seconds needs a number from 0 to 1000000"},
        {{"--seconds=-1"}, "--seconds needs a number from 0 to 1000000"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--frame-time", "0"}, "--frame-time needs a number from 0.0001 to 1"},
        {{"--frame-time", "1e-300"}, "--frame-time needs a number from 0.0001 to 1"},
        {{"--frame-time=2"}, "--frame-time needs a number from 0.0001 to 1"},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--scene="}, "--scene needs a scene name"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const auto& [args, expected] : bad) {
        CommandLine c;
        std::string e;
        EXPECT_FALSE(Parse(args, c, e)) << args[0];
        EXPECT_EQ(e, expected);
    }
    // Both limits are themselves accepted. Together they ask for 1000000 / 0.0001 = 1e10 frames,
    // more than a 32-bit int can count.
    CommandLine edges;
    ASSERT_TRUE(Parse({"--seconds", "1000000", "--frame-time", "0.0001"}, edges, error)) << error;
    EXPECT_DOUBLE_EQ(edges.seconds / edges.frameTime, 1e10);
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
    // The default frame time gives 60 frames a second: 2 s make 120 frames here, and 0.5 s make 30
    // in the next test.
    EXPECT_EQ(r.frames, 120);
    EXPECT_NEAR(r.simulatedSeconds, 2.0, 1e-9);
    EXPECT_NE(FormatReport(r).find("frames run: 120"), std::string::npos);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(ExitCode(r), 0);
}

TEST(HeadlessRunnerTest, AStoreThatCannotBeOpenedFailsTheRunAfterIt) {
    test::TempDir data;
    std::filesystem::create_directories(data.path() + "/prefs.db");  // a folder in the store's place
    CommandLine cmd;
    cmd.seconds = 0.5;
    cmd.seed = 1;
    cmd.dataDir = data.path();
    LogCapture cap;
    const RunReport r = RunHeadless(cmd, "Sandbox");
    EXPECT_TRUE(r.ok);  // the game ran from memory
    EXPECT_EQ(r.frames, 30);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(ExitCode(r), 1);
    EXPECT_EQ(cap.Count("PlayerPrefs: cannot open " + data.path() + "/prefs.db"), 1);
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
