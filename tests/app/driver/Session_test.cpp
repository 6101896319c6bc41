// Whole runs of the game through the session: record and replay, --prefs, scripts' exit codes.
#include "app/driver/Session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/driver/Recording.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// The seed is fixed so that the run does not vary, and the data directory comes from the caller so
// that it starts from a profile the test controls.
CommandLine Headless(const std::string& dataDir) {
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 11;
    cmd.dataDir = dataDir;
    return cmd;
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each run in its own process, as a replay is meant to be used: the game's start-up keeps
// process-wide state (a second run in one process reaches the menu later).
int Vornrun(const std::string& args, std::string* out = nullptr) {
    // The line goes through the shell, which is what makes the redirection work. With stderr
    // dropped, out receives only what the run prints to stdout.
    const std::string line = std::string(VORN_RUN_BINARY) + " --headless " + args + " 2>/dev/null";
    FILE* p = popen(line.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    // The pipe is read to its end even when the caller wants no text: a run that still had output
    // to write could otherwise block or be cut off by the closing pipe.
    while (std::fgets(buf, sizeof buf, p))
        if (out) *out += buf;
    const int status = pclose(p);
    // pclose gives a wait status, not an exit code. A run ended by a signal becomes -1, so it
    // cannot be taken for a run that exited with 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SessionTest, ARecordedAutoplayRunReplaysToTheSameStateAndAnAlteredOneDoesNot) {
    // Each run has its own data directory, so nothing the recording run stores there can change
    // how a replay starts.
    test::TempDir first, second, third, files;
    const std::string rec = files.path() + "/run.rec";
    std::string out;
    ASSERT_EQ(Vornrun("--autoplay M0 --seed 11 --data-dir " + first.path() + " --record " + rec, &out), 0) << out;
    EXPECT_NE(out.find("autoplay M0: won"), std::string::npos) << out;
    Recording r;
    std::string error;
    ASSERT_TRUE(Recording::Load(rec, r, error)) << error;
    EXPECT_EQ(r.header["seed"], 11);
    EXPECT_GT(r.entries.size(), 3u);
    ASSERT_EQ(r.hash.size(), 16u);
    EXPECT_NE(out.find("state hash: " + r.hash), std::string::npos);

    // Vornrun appends to the string, so the first run's text has to go before the replay's is
    // searched.
    out.clear();
    // The replay is given no seed and no mode, only the recording and a fresh data directory. It
    // must print the hash it reached beside the recorded one, and the two must be equal.
    EXPECT_EQ(Vornrun("--replay " + rec + " --data-dir " + second.path(), &out), 0) << out;
    EXPECT_NE(out.find("state hash: " + r.hash + " (recorded " + r.hash + ")"), std::string::npos) << out;

    // The same run with the joystick pushed the other way once ends elsewhere.
    std::string text = ReadAll(rec);
    const size_t moved = text.find("\"phase\":\"Moved\"");
    ASSERT_NE(moved, std::string::npos);
    const size_t x = text.find("\"x\":", moved);
    // Replaces the four characters of the key with the key and a minus, so "x":12 becomes "x":-12.
    // This needs a value that carries no sign of its own.
    text.replace(x, 4, "\"x\":-");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next process opens it.
    std::ofstream(files.path() + "/altered.rec") << text;
    // Exactly 1 is asked for: a crash comes back as -1 and would not count as noticing the
    // different end state.
    EXPECT_EQ(Vornrun("--replay " + files.path() + "/altered.rec --data-dir " + third.path()), 1);
}

TEST(SessionTest, ARecordedBossTowerRunReplaysToTheSameState) {
    // Both boss fights: rockets, lasers and a chasing boss's path all come back the same.
    test::TempDir first, second, files;
    const std::string rec = files.path() + "/boss.rec";
    std::string out;
    ASSERT_EQ(Vornrun("--autoplay M2 --seed 3 --data-dir " + first.path() + " --record " + rec, &out), 0) << out;
    EXPECT_NE(out.find("autoplay M2: won"), std::string::npos) << out;
    Recording r;
    std::string error;
    ASSERT_TRUE(Recording::Load(rec, r, error)) << error;
    out.clear();
    EXPECT_EQ(Vornrun("--replay " + rec + " --data-dir " + second.path(), &out), 0) << out;
    EXPECT_NE(out.find("state hash: " + r.hash + " (recorded " + r.hash + ")"), std::string::npos) << out;
}

TEST(SessionTest, BrokenRecordingsAreRefusedWithTheirLine) {
    test::TempDir files;
    // Pairs of a recording's text and a part of the expected error. The later texts get further
    // before they fail: the fourth has a good header and a good first entry, then frame 2 after
    // frame 3, and the last lacks only its end line.
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty recording"},
        {"{\"seed\": 1}\n", "not a recording"},
        {"{\"recording\": 1}\n{\"f\": 3, \"in\": {\"kind\": \"Warp\"}}\n", "unknown input event"},
        {"{\"recording\": 1}\n{\"f\": 3, \"dt\": 0.1}\n{\"f\": 2, \"dt\": 0.1}\n", "frames go backwards"},
        {"{\"recording\": 1}\n{\"f\": 3, \"dt\": 0.1}\n", "no end line"},
    };
    for (const auto& [text, error] : cases) {
        // Opening the stream truncates the file, so one name serves for all the cases.
        std::ofstream(files.path() + "/r.rec") << text;
        CommandLine cmd;
        cmd.replayFile = files.path() + "/r.rec";
        std::string e;
        // The refusal comes while the header is applied to the command line, before a game is
        // started.
        EXPECT_FALSE(ApplyReplayHeader(cmd, e));
        EXPECT_NE(e.find(error), std::string::npos) << e;
    }
}

TEST(SessionTest, PrefsSeedTheProfileBeforeStartUpAndAScriptSeesIt) {
    test::TempDir data, files;
    // The value of coin_data is itself JSON text held in a string, hence the escaped quotes. The
    // other two cover a whole number and a fraction.
    files.Write("prefs.json", R"({"coin_data": "{\"Coin\":250}", "driver_probe": 7, "driver_ratio": 0.5})");
    // One command per line, run in order. The 250 coins are followed from the prefs file to the
    // label on the menu: first the field must point at the Value object, then that object's text
    // must contain 250.
    files.Write("check.drive",
                "{\"cmd\": \"wait_until\", \"cond\": {\"panel\": \"MenuPanel\"}, \"timeout\": 60}\n"
                "{\"cmd\": \"expect\", \"cond\": {\"prefs\": \"driver_probe\", \"value\": 7}}\n"
                "{\"cmd\": \"expect\", \"cond\": {\"prefs\": \"driver_ratio\", \"op\": \"<\", \"value\": 0.6}}\n"
                "{\"cmd\": \"wait\", \"seconds\": 1}\n"
                "{\"cmd\": \"expect\", \"cond\": {\"path\": \"MenuPanel\", \"component\": \"MenuPanel\", \"field\": \"textCoin\", \"value\": \"UI ROOT/MenuPanel/Coins/Value\"}}\n"
                "{\"cmd\": \"expect\", \"cond\": {\"path\": \"MenuPanel/Coins/Value\", \"component\": \"Text\", \"field\": \"text\", \"op\": \"contains\", \"value\": \"250\"}}\n"
                // Panels by name through the static entry points.
                "{\"cmd\": \"call\", \"static\": \"UIManager.ShowPanel\", \"args\": \"RatePanel\"}\n"
                "{\"cmd\": \"expect\", \"cond\": {\"panel\": \"RatePanel\"}}\n"
                "{\"cmd\": \"call\", \"static\": \"UIManager.HidePanel\", \"args\": \"RatePanel\"}\n"
                "{\"cmd\": \"expect\", \"cond\": {\"not\": {\"panel\": \"RatePanel\"}}}\n");
    CommandLine cmd = Headless(data.path());
    cmd.prefsFile = files.path() + "/prefs.json";
    cmd.script = files.path() + "/check.drive";
    // Code 0 is the script's verdict: an expectation that failed or a wait that timed out would
    // have to show here, as the test sees nothing else of the run.
    EXPECT_EQ(RunHeadless(cmd, "Start").automationCode, 0);

    // A list is not a value the prefs can store. SeedPrefs is called directly from here on, so
    // these refusals need no run of the game.
    files.Write("bad.json", R"({"coin_data": [1, 2]})");
    cmd.prefsFile = files.path() + "/bad.json";
    std::string error;
    EXPECT_FALSE(SeedPrefs(cmd, error));
    EXPECT_NE(error.find("bad.json: /coin_data: a stored value is"), std::string::npos) << error;
    // This file was never written, so the error must be about reading it and not about its
    // content.
    cmd.prefsFile = files.path() + "/none.json";
    EXPECT_FALSE(SeedPrefs(cmd, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(SessionTest, AutomationOptionsAndTheirConflicts) {
    auto parse = [](std::vector<const char*> args, CommandLine& cmd, std::string& error) {
        // The parser expects the program's name in front, as main receives it. The vector is taken
        // by value, so the insertion leaves the caller's table alone.
        args.insert(args.begin(), "vornrun");
        return cmd.Parse(static_cast<int>(args.size()), args.data(), error);
    };
    CommandLine ok;
    std::string error;
    // Both ways of giving a value are covered: as the next argument, and after an equals sign.
    ASSERT_TRUE(parse({"--headless", "--autoplay", "M2", "--record", "r.rec", "--prefs=p.json"}, ok, error)) << error;
    EXPECT_EQ(ok.autoplay, "M2");
    EXPECT_EQ(ok.recordFile, "r.rec");
    EXPECT_EQ(ok.prefsFile, "p.json");
    EXPECT_TRUE(ok.automated());
    // An empty value after the equals sign counts as a missing one. A mode must be an M followed
    // by a number, so neither 0 nor Mx will do.
    const std::pair<std::vector<const char*>, std::string> bad[] = {
        {{"--autoplay", "0"}, "--autoplay needs a mode name: M0, M1, ..."},
        {{"--autoplay", "Mx"}, "--autoplay needs a mode name: M0, M1, ..."},
        {{"--script"}, "--script needs a value"},
        {{"--script="}, "--script needs a value"},
        {{"--drive", "--script", "a"}, "--drive, --script and --autoplay exclude each other"},
        {{"--record", "a", "--replay", "b"}, "--record and --replay exclude each other"},
        {{"--replay", "b", "--autoplay", "M0"}, "--replay plays a recording alone"},
    };
    for (const auto& [args, expected] : bad) {
        CommandLine c;
        std::string e;
        EXPECT_FALSE(parse(args, c, e)) << args[0];
        EXPECT_EQ(e, expected);
    }
}

}  // namespace
}  // namespace vorn
