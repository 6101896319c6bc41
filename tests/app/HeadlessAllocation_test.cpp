// Steady frames of the real headless runner allocate nothing: the runner's own set-up (boot,
// ad overlay, settings store) and a mode's scene, counted by a hook that sees every operator
// new form and the C allocation functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/driver/Autoplay.h"
#include "app/driver/Driver.h"
#include "app/driver/Session.h"
#include "engine/core/Core.h"
#include "game/flow/ControllerGame.h"
#include "support/AllocationHook.h"
#include "support/EngineFixture.h"

VORN_ALLOCATION_HOOK()

namespace vorn {
namespace {

constexpr int kWarmUpFrames = 300;
constexpr int kCountedFrames = 600;

// Counts allocations in kCountedFrames steady frames of `scene` (after kWarmUpFrames); on any,
// writes the next allocation's call stack to stderr. Returns the total, -1 when it could not run.
long SteadyAllocations(const std::string& scene, std::string& where) {
    test::TempDir data;
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 11;
    cmd.seconds = (kWarmUpFrames + kCountedFrames) / 60.0;
    cmd.dataDir = data.path();
    Log::SetMinimumLevel(LogLevel::Error);
    HeadlessSession session(cmd, scene);
    if (!session.ok()) return -1;
    for (int i = 0; i < kWarmUpFrames; ++i)
        if (!session.Frame()) return -1;
    std::vector<long> perFrame;
    perFrame.reserve(kCountedFrames);
    for (int i = 0; i < kCountedFrames; ++i) {
        const long before = test::Allocations();
        if (!session.Frame()) return -1;
        perFrame.push_back(test::Allocations() - before);
    }
    long total = 0;
    int first = -1;
    for (int i = 0; i < kCountedFrames; ++i) {
        total += perFrame[i];
        if (perFrame[i] && first < 0) first = i;
    }
    if (total) {
        where = "first allocating frame: " + std::to_string(kWarmUpFrames + first) + " (" +
                std::to_string(perFrame[first]) + " allocations); its call stack is on stderr";
        test::TraceNextAllocation();
        session.Frame();
    }
    session.Finish();
    return total;
}

TEST(HeadlessAllocation, SteadyFramesOfTheSandboxAllocateNothing) {
    if (!test::AllocationHookActive())
        GTEST_SKIP() << "the sanitizer's allocator intercepts malloc here, so the hook is left out";
    std::string where;
    const long total = SteadyAllocations("Sandbox", where);
    ASSERT_GE(total, 0) << "the runner did not boot the sandbox or it quit";
    EXPECT_EQ(total, 0) << where;
}

// A mode as the real runner plays it: boot to the menu, the mode's card pressed, then the
// autoplay running the course (bots, monsters, traps and checkpoints all act). Only the game's
// frames are counted, not the driver's work between them. A frame is an event frame when it
// wrote a log line (analytics events, deaths, popups, ads all do) or created, destroyed,
// enabled or disabled an object (spawns, pooled objects coming back, traps switching); every
// other frame is steady and allocates nothing at all: lists that grow (Bullet's arrays, contact
// lists, kept paths) take their memory from pools and reserves made when objects arrived.
enum EventKind { kLogLine, kCreated, kDestroyed, kSwitched, kEventKinds };
constexpr const char* kEventNames[kEventKinds] = {"a log line", "an object created", "an object destroyed",
                                                  "an object enabled or disabled"};

struct ModeCount {
    bool ran = false;
    long steady = 0;        // allocations in steady frames
    int steadyAllocating = 0;  // steady frames that allocated
    long events = 0;        // allocations in event frames
    int eventFrames = 0;
    long worstEventFrame = 0;
    int framesOf[kEventKinds] = {};  // event frames with each kind (a frame may have several)
    long allocationsOf[kEventKinds] = {};
    std::string failure;
    std::string stacks;     // of the steady frames' allocations
};

// Game objects alive and active, and objects of any kind created so far (components, assets such
// as a clip decoded on its first play): a change between frames is a lifecycle event.
std::tuple<size_t, size_t, long> ObjectCensus(Runtime& rt) {
    size_t active = 0;
    for (const auto& go : rt.allObjects())
        if (go && go->activeInHierarchy()) ++active;
    return {rt.allObjects().size(), active, Object::CreatedCount()};
}

ModeCount CountMode(int mode) {
    constexpr int kPlayWarmUp = 300;
    ModeCount out;
    test::TempDir data;
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 11;
    cmd.dataDir = data.path();
    Log::SetMinimumLevel(LogLevel::Error);
    HeadlessSession session(cmd, "Start");
    if (!session.ok()) return out.failure = "the runner did not boot", out;
    RegisterGameStatics();
    long logLines = 0;
    const int sink = Log::AddSink([&logLines](LogLevel, std::string_view) { ++logLines; });
    int counted = 0, playing = 0;
    std::tuple<size_t, size_t, long> census;
    DriverHost host;
    host.frameTime = cmd.frameTime;
    host.frame = [&](double dt) {
        if (playing < kPlayWarmUp) {
            if (ControllerGame::State() == GameState::Playing) ++playing;
            const bool going = session.Frame(dt);
            census = ObjectCensus(session.runtime());
            return going;
        }
        const long lines = logLines;
        test::ResumeRecordingAllocations(counted);
        const long before = test::Allocations();
        const bool going = session.Frame(dt);
        const long n = test::Allocations() - before;
        test::StopRecordingAllocations();
        const auto now = ObjectCensus(session.runtime());
        const bool kinds[kEventKinds] = {
            lines != logLines,
            std::get<2>(now) != std::get<2>(census),
            std::get<0>(now) < std::get<0>(census),
            std::get<1>(now) != std::get<1>(census),
        };
        census = now;
        const bool event = std::find(std::begin(kinds), std::end(kinds), true) != std::end(kinds);
        if (event) {
            out.events += n;
            ++out.eventFrames;
            out.worstEventFrame = std::max(out.worstEventFrame, n);
            for (int k = 0; k < kEventKinds; ++k)
                if (kinds[k]) ++out.framesOf[k], out.allocationsOf[k] += n;
            test::DropRecordedAllocations(counted);
        } else {
            out.steady += n;
            if (n) ++out.steadyAllocating;
        }
        return going && ++counted < kCountedFrames;
    };
    {
        Driver driver(host);
        Autoplay autoplay(driver);
        test::StartRecordingAllocations(0);
        test::StopRecordingAllocations();
        const Autoplay::Report r = autoplay.PlayMode(mode, 120);
        if (counted < kCountedFrames)
            out.failure = "the run stopped after " + std::to_string(counted) + " counted frames: " +
                          (r.won ? std::string("won") : r.failure);
    }
    Log::RemoveSink(sink);
    if (out.steady) out.stacks = test::RecordedAllocations();
    session.Finish();
    out.ran = out.failure.empty();
    return out;
}

class ModeAllocation : public ::testing::TestWithParam<int> {};

TEST_P(ModeAllocation, SteadyFramesWhilePlayingAllocateNothing) {
    if (!test::AllocationHookActive())
        GTEST_SKIP() << "the sanitizer's allocator intercepts malloc here, so the hook is left out";
    const ModeCount c = CountMode(GetParam());
    ASSERT_TRUE(c.ran) << c.failure;
    RecordProperty("steady_allocations", static_cast<int>(c.steady));
    RecordProperty("steady_allocating_frames", c.steadyAllocating);
    RecordProperty("event_frames", c.eventFrames);
    RecordProperty("event_allocations", static_cast<int>(c.events));
    std::fprintf(stderr,
                 "M%d: %ld allocations in %d of %d steady frames; %ld in %d event frames (at most %ld in one)\n",
                 GetParam(), c.steady, c.steadyAllocating, kCountedFrames - c.eventFrames, c.events, c.eventFrames,
                 c.worstEventFrame);
    for (int k = 0; k < kEventKinds; ++k)
        std::fprintf(stderr, "  event frames with %s: %d, %ld allocations\n", kEventNames[k], c.framesOf[k],
                     c.allocationsOf[k]);
    EXPECT_EQ(c.steady, 0) << c.steadyAllocating << " steady frames allocated; where they came from:\n" << c.stacks;
    // Most frames are steady: a classification that called every frame an event would hide all.
    EXPECT_GT(kCountedFrames - c.eventFrames, kCountedFrames * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeAllocation, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "M" + std::to_string(info.param); });

// The hook sees the forms that bypass plain operator new.
TEST(HeadlessAllocation, HookCountsEveryForm) {
    if (!test::AllocationHookActive()) GTEST_SKIP() << "no hook in a sanitizer build";
    const long before = test::Allocations();
    int* volatile a = new int(1);
    delete a;
    char* volatile b = new char[3];
    delete[] b;
    void* volatile al = ::operator new(64, std::align_val_t(64));
    ::operator delete(al, std::align_val_t(64));
    int* volatile n = new (std::nothrow) int(2);
    delete n;
    void* volatile m = std::malloc(5);
    std::free(m);
    void* volatile c = std::calloc(2, 8);
    std::free(c);
    void* volatile r = std::realloc(nullptr, 16);
    std::free(r);
    EXPECT_GE(test::Allocations() - before, 7);
}

}  // namespace
}  // namespace vorn
