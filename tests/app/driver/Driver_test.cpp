// The driver on a bare engine: paths, reflection, conditions, bad input, scripts.
#include "app/driver/Driver.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/driver/ObjectPath.h"
#include "engine/core/Script.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "support/EngineFixture.h"

namespace vorn {

// A component with one integer, one string and one method, which the driver reaches by name.
// Commands see only what Reflect registers, so a new member needs a line there before a command
// can use it.
class DriverProbe : public Script {
public:
    int count = 0;
    std::string label = "start";
    void Bump(int by) { count += by; }
    static void Reflect(Reflector& r) {
        Script::Reflect(r);
        r.Field("count", &DriverProbe::count).Field("label", &DriverProbe::label);
        r.Method("Bump", &DriverProbe::Bump);
    }
};
VORN_COMPONENT(DriverProbe)

namespace {

// Builds a small tree, A with children B and C that each hold a Leaf, and a driver whose only way
// to advance time is the host callback. Since that callback counts its calls, tests can check
// exactly how many frames a command ran.
class DriverTest : public test::EngineTest {
protected:
    DriverTest() {
        rt().Boot();
        DriverHost host;
        // The requested frame time is ignored: each call runs one frame of 1/60 s. Returning true
        // tells the driver that the run goes on.
        host.frame = [this](double) {
            rt().Frame(1.0 / 60);
            ++frames;
            return true;
        };
        driver = std::make_unique<Driver>(host);
        a = GameObject::Create("A");
        b = GameObject::Create("B", a->transform());
        c = GameObject::Create("C", a->transform());
        GameObject::Create("Leaf", b->transform());
        GameObject::Create("Leaf", c->transform());
        probe = c->AddComponent<DriverProbe>();
    }
    Json Run(const std::string& line) { return driver->HandleLine(line); }
    long frames = 0;
    std::unique_ptr<Driver> driver;
    // Plain pointers into the runtime's object tree; the fixture never deletes them.
    GameObject *a, *b, *c;
    DriverProbe* probe;
};

TEST_F(DriverTest, PathsNameObjectsFromTheirRootsWithAStarForOneLevel) {
    // Switching C off shows that paths also find inactive objects: "A/C" still resolves below, and
    // its Leaf comes after the active one.
    c->SetActive(false);
    auto leaves = FindObjects("A/*/Leaf");
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(PathOf(leaves[0]), "A/B/Leaf");  // active ones first
    EXPECT_EQ(PathOf(leaves[1]), "A/C/Leaf");
    EXPECT_EQ(FindObject("A/C"), c);
    EXPECT_EQ(FindObject("A//C/"), c);  // empty segments are ignored
    // Each star stands for exactly one level, so this path asks for a Leaf at the fourth level,
    // while both sit at the third.
    EXPECT_EQ(FindObject("A/*/*/Leaf"), nullptr);
    const auto roots = FindObjects("*");
    // Looks for A among the roots without fixing their number, because the runtime may have roots
    // of its own.
    EXPECT_NE(std::find(roots.begin(), roots.end(), a), roots.end());
    EXPECT_EQ(FindObject(""), nullptr);
    GameObject* kept = GameObject::Create("Kept");
    // An object kept across scene loads must still be found by its bare name, as any other root
    // is.
    KeepAcrossLoads(kept);
    EXPECT_EQ(FindObject("Kept"), kept);
}

TEST_F(DriverTest, BadCommandsAnswerAnErrorAndTheDriverGoesOn) {
    const std::pair<std::string, std::string> cases[] = {
        {"{not json", "not a JSON line"},
        {"[1, 2]", "a command is a JSON object"},
        {R"({"frames": 2})", "a command needs \"cmd\""},
        {R"({"cmd": 3})", "a command needs \"cmd\""},
        {R"({"cmd": "fly"})", "unknown command 'fly'"},
        {R"({"cmd": "step", "frames": -1})", "frames must be 0..10000000"},
        {R"({"cmd": "step", "frames": "ten"})", ""},
        {R"({"cmd": "get", "path": "A/Nope", "component": "DriverProbe", "field": "count"})", "no object at 'A/Nope'"},
        {R"({"cmd": "get", "path": "A/C", "component": "Light", "field": "intensity"})", "'A/C' has no Light"},
        {R"({"cmd": "get", "path": "A/C", "component": "DriverProbe", "field": "nope"})",
         "DriverProbe has no registered field 'nope'"},
        {R"({"cmd": "set", "path": "A/C", "component": "DriverProbe", "field": "count", "value": "x"})", "expected an integer"},
        {R"({"cmd": "call", "path": "A/C", "component": "DriverProbe", "method": "Fly"})",
         "DriverProbe has no registered method 'Fly'"},
        {R"({"cmd": "call", "static": "No.Such"})", "no static entry point 'No.Such'"},
        {R"({"cmd": "tap", "path": "A/B"})", "'A/B' is not on screen"},
        {R"({"cmd": "joystick", "x": 1, "y": 0})", "no joystick on screen"},
        {R"({"cmd": "key", "name": "Hyper"})", "unknown key 'Hyper'"},
        {R"({"cmd": "pointer", "action": "up", "x": 1, "y": 1, "id": 4})", "pointer 4 is not down"},
        {R"({"cmd": "screenshot", "file": "x.png"})", "screenshots need the window build with a display"},
        {R"({"cmd": "app", "do": "explode"})", "app takes focus_lost, focus_gained, pause, resume, quit or kill"},
        {R"({"cmd": "wait_until", "cond": {"what": 1}, "timeout": 0})", "timed out after 0.000000 s"},
    };
    // An empty expected text, as for "frames": "ten", means that the command must fail but its
    // wording is left open.
    for (const auto& [line, error] : cases) {
        SCOPED_TRACE(line);
        const Json answer = Run(line);
        // The default is true, so an answer that lacks "ok" fails the check instead of passing as
        // a refusal.
        EXPECT_FALSE(answer.value("ok", true));
        if (!error.empty()) {
            EXPECT_NE(answer.value("error", "").find(error), std::string::npos) << answer.dump();
        }
    }
    // None of the refused commands may advance the game. That includes the wait with a timeout of
    // 0, which tests its condition and gives up without running a frame.
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(Run(R"({"cmd": "step", "frames": 3, "id": 9})").value("ok", false));
    // The id comes back as it was sent, here a string. With no "frames" given a step runs one
    // frame, so the total is 3 + 1 = 4.
    EXPECT_EQ(Run(R"({"cmd": "step", "id": "x"})")["id"], "x");
    EXPECT_EQ(frames, 4);
}

TEST_F(DriverTest, GetSetAndCallGoThroughTheRegisteredFieldsAndMethods) {
    EXPECT_EQ(Run(R"({"cmd": "get", "path": "A/C", "component": "DriverProbe", "field": "label"})")["value"], "start");
    EXPECT_TRUE(Run(R"({"cmd": "set", "path": "A/C", "component": "DriverProbe", "field": "count", "value": 5})")["ok"]);
    EXPECT_TRUE(Run(R"({"cmd": "call", "path": "A/C", "component": "DriverProbe", "method": "Bump", "arg": 3})")["ok"]);
    // The set stores 5 and the call adds 3 on the live component, giving 8.
    EXPECT_EQ(probe->count, 8);
    // Leaving out the field returns all registered fields in one object.
    const Json all = Run(R"({"cmd": "get", "path": "A/C", "component": "DriverProbe"})");
    EXPECT_EQ(all["value"]["count"], 8);
    // Without a component the field belongs to the object itself, and "active" switches it on or
    // off.
    EXPECT_TRUE(Run(R"({"cmd": "set", "path": "A/B", "field": "active", "value": false})")["ok"]);
    EXPECT_FALSE(b->activeSelf());
    const Json found = Run(R"({"cmd": "find", "path": "A/*"})");
    EXPECT_EQ(found["count"], 2);
    // The answer counts both matches but describes the first. B was just switched off and active
    // objects come first, so that is C.
    EXPECT_EQ(found["path"], "A/C");
    EXPECT_EQ(found["components"], Json::array({"Transform", "DriverProbe"}));
}

TEST_F(DriverTest, ConditionsWaitForFieldsEventsAndCombinations) {
    // A value that changes while frames run: the wait ends on the frame it holds.
    sdk::AnalyticsSdk::Reset();
    // Adds 1 to the count once per frame, and the test for exactly 30 logs the event a single time
    // however long the frames go on.
    const int token = rt().AddSystem(FramePhase::LateUpdate, 0, [this] {
        if (++probe->count == 30) sdk::AnalyticsSdk::LogEvent("probe_done", {sdk::AnalyticsParameter::Integer("n", 30)});
    });
    Json w = Run(R"({"cmd": "wait_until", "cond": {"path": "A/C", "component": "DriverProbe", "field": "count", "op": ">=", "value": 10}, "timeout": 5})");
    EXPECT_TRUE(w["ok"]) << w.dump();
    // The condition is tested after each frame, so the wait stops on the tenth one and does not
    // overshoot.
    EXPECT_EQ(probe->count, 10);
    w = Run(R"({"cmd": "wait_until", "cond": {"event": "probe_done", "params": {"n": 30}}, "timeout": 5})");
    EXPECT_TRUE(w["ok"]) << w.dump();
    // The second wait continues from 10 and runs 20 more frames until the event appears with a
    // matching parameter.
    EXPECT_EQ(probe->count, 30);
    const Json events = Run(R"({"cmd": "events", "since": 0})");
    ASSERT_EQ(events["events"].size(), 1u);
    EXPECT_EQ(events["events"][0]["params"]["n"], 30);  // an integer stays an integer
    // From here on the count must stand still; the last wait below runs frames that would
    // otherwise keep raising it.
    rt().RemoveSystem(token);
    EXPECT_TRUE(Run(R"({"cmd": "expect", "cond": {"all": [{"exists": "A/B/Leaf"}, {"not": {"exists": "A/Z"}}]}})")["ok"]);
    const Json miss = Run(R"({"cmd": "expect", "cond": {"any": [{"active": "A/Z"}, {"path": "A/C", "component": "DriverProbe", "field": "label", "value": "end"}]}})");
    EXPECT_FALSE(miss["ok"]);
    // For "any", "seen" is a list in the order of the conditions, so index 1 belongs to the label
    // test.
    EXPECT_EQ(miss["seen"][1], "start");  // what was there instead
    const long before = frames;
    w = Run(R"({"cmd": "wait_until", "cond": {"exists": "A/Z"}, "timeout": 0.5})");
    EXPECT_FALSE(w["ok"]);
    // A wait that never holds uses its whole timeout: 0.5 s at 1/60 s a frame is 30 frames.
    EXPECT_EQ(frames - before, 30);
}

TEST_F(DriverTest, AScriptStopsAtItsFirstFailureAndNamesTheLineAndWhatWasSeen) {
    test::TempDir dir;
    // The include in main.drive names this file relative to the script's folder, not to the
    // directory the test runs in. The line starting with # is a comment and is not sent as a
    // command.
    dir.Write("steps/two.drive", "# shared steps\n{\"cmd\": \"step\", \"frames\": 2}\n");
    dir.Write("main.drive",
              "{\"cmd\": \"include\", \"file\": \"steps/two.drive\"}\n\n"
              "{\"cmd\": \"expect\", \"cond\": {\"path\": \"A/C\", \"component\": \"DriverProbe\", \"field\": \"label\", \"value\": \"end\"}}\n"
              "{\"cmd\": \"step\", \"frames\": 100}\n");
    std::string failure;
    EXPECT_FALSE(RunScript(*driver, dir.path() + "/main.drive", failure));
    // Only the 2 included frames ran. The script stopped at the failed expect, before the step of
    // 100.
    EXPECT_EQ(frames, 2);
    EXPECT_NE(failure.find("main.drive:3: {\"cmd\": \"expect\""), std::string::npos) << failure;
    EXPECT_NE(failure.find("\"seen\":\"start\""), std::string::npos) << failure;
    dir.Write("ok.drive", "{\"cmd\": \"include\", \"file\": \"steps/two.drive\"}\n{\"cmd\": \"expect\", \"cond\": {\"exists\": \"A\"}}\n");
    EXPECT_TRUE(RunScript(*driver, dir.path() + "/ok.drive", failure)) << failure;
    // A script that includes itself is ended by a limit on nesting depth and reported as a
    // failure, so it cannot recurse until the stack runs out.
    dir.Write("loop.drive", "{\"cmd\": \"include\", \"file\": \"loop.drive\"}\n");
    EXPECT_FALSE(RunScript(*driver, dir.path() + "/loop.drive", failure));
    EXPECT_NE(failure.find("nest deeper"), std::string::npos);
    EXPECT_FALSE(RunScript(*driver, dir.path() + "/none.drive", failure));
    EXPECT_NE(failure.find("cannot read the script"), std::string::npos);
}

TEST_F(DriverTest, TheDriveLoopAnswersEveryLineAndSkipsBlankOnes) {
    // Six lines go in and three answers come out: the empty line and the one of spaces get none,
    // the bad line gets an error without ending the loop, and the step after quit is not run.
    std::istringstream in("{\"cmd\": \"step\"}\n\n   \nnope\n{\"cmd\": \"quit\"}\n{\"cmd\": \"step\"}\n");
    std::ostringstream out;
    RunDriveLoop(*driver, in, out);
    // The text is compared whole, so it fixes the format too: one compact object per line, keys in
    // alphabetical order, and the time after one frame as the double 1/60.
    EXPECT_EQ(out.str(), "{\"frame\":1,\"ok\":true,\"time\":0.016666666666666666}\n{\"error\":\"not a JSON line\",\"ok\":false}\n{\"ok\":true}\n");
    EXPECT_TRUE(driver->finished());
}

}  // namespace
}  // namespace vorn
