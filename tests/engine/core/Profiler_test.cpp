// The frame profiler: off it records nothing; on, sections add up per frame, nest, and the
// runtime's frame phases show up in frame order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/Profiler.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

// Kept at file scope so that all tests here share the same two ids. Their figures are shared too,
// so a test that needs zeros has to switch the profiler on anew.
const ProfileSection kOuter("Test outer");
const ProfileSection kInner("Test inner");

// Searches all registered sections by name and gives -1 when there is none. Callers must check for
// that before they pass the result to Stats.
int IdOf(const char* name) {
    for (int i = 0; i < Profiler::sectionCount(); ++i)
        if (std::strcmp(Profiler::Stats(i).name, name) == 0) return i;
    return -1;
}

// The switch is global to the process. A guard object turns it off even when a failed ASSERT
// leaves the test early, so the next test doesn't start with the profiler on.
struct ProfilerOff {
    ~ProfilerOff() { Profiler::SetEnabled(false); }
};

TEST(Profiler, OffItRecordsNothingAndClosesNoFrame) {
    ProfilerOff off;
    Profiler::SetEnabled(true);
    Profiler::SetEnabled(false);  // clean figures, then off
    for (int i = 0; i < 3; ++i) {
        ProfileScope s(kOuter);
        Profiler::EndFrame();
    }
    // EndFrame was called three times, but while the profiler is off it does not count frames.
    EXPECT_EQ(Profiler::frames(), 0);
    EXPECT_FALSE(Profiler::Stats(kOuter.id).seen);
    EXPECT_EQ(Profiler::Stats(kOuter.id).lastCalls, 0);
}

TEST(Profiler, SectionsAddUpPerFrameAndNest) {
    ProfilerOff off;
    Profiler::SetEnabled(true);
    {
        ProfileScope outer(kOuter);
        for (int i = 0; i < 3; ++i) {
            ProfileScope inner(kInner);
            // sleep_for waits at least the time given, so three rounds take 3 ms or more, however
            // busy the machine is. There is no upper bound to test against.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Profiler::EndFrame();
    const ProfileStats& o = Profiler::Stats(kOuter.id);
    const ProfileStats& in = Profiler::Stats(kInner.id);
    EXPECT_EQ(o.lastCalls, 1);
    EXPECT_EQ(in.lastCalls, 3);
    EXPECT_EQ(o.depth, 0);
    EXPECT_EQ(in.depth, 1);
    EXPECT_GE(in.lastMs, 3.0);
    // The outer scope opens before the first inner one and closes after the last, so its time
    // includes all three.
    EXPECT_GE(o.lastMs, in.lastMs);
    EXPECT_EQ(Profiler::frames(), 1);

    // A frame without the section: its last figure drops to zero, its peak remembers.
    Profiler::EndFrame();
    EXPECT_EQ(Profiler::Stats(kInner.id).lastCalls, 0);
    EXPECT_EQ(Profiler::Stats(kInner.id).lastMs, 0);
    EXPECT_GE(Profiler::Stats(kInner.id).peakMs, 3.0);
    EXPECT_TRUE(Profiler::Stats(kInner.id).seen);
}

TEST(Profiler, TheSameNameIsTheSameSection) {
    // Registering a known name again returns the id it already has, so two places can share a
    // section by name.
    EXPECT_EQ(Profiler::Register("Test outer"), kOuter.id);
    EXPECT_NE(kOuter.id, kInner.id);
}

TEST(Profiler, TurningItOnStartsFromCleanFigures) {
    ProfilerOff off;
    Profiler::SetEnabled(true);
    { ProfileScope s(kOuter); }
    Profiler::EndFrame();
    ASSERT_TRUE(Profiler::Stats(kOuter.id).seen);
    Profiler::SetEnabled(false);
    // It is the change from off to on that wipes the figures, peak and frame count included.
    Profiler::SetEnabled(true);
    EXPECT_FALSE(Profiler::Stats(kOuter.id).seen);
    EXPECT_EQ(Profiler::Stats(kOuter.id).peakMs, 0);
    EXPECT_EQ(Profiler::frames(), 0);
}

class ProfilerFrame : public test::EngineTest {};

TEST_F(ProfilerFrame, TheRuntimesPhasesAreSectionsInFrameOrder) {
    ProfilerOff off;
    Frames(1);
    Profiler::SetEnabled(true);
    Frames(1);
    // Moves the running totals into the last-frame figures. The frame must still be open here: had
    // it been closed before, this call would close an empty one and lastCalls would read 0.
    Profiler::EndFrame();
    const char* phases[] = {"Frame", "Input", "Start", "Fixed steps", "Navigation", "Update", "Routines",
                            "LateUpdate", "Render", "Scene loads"};
    // Ids start at 0, so -1 lets the first phase pass. Orders are compared with 0, so a section
    // that was entered has an order of at least 1.
    int last = -1, lastOrder = 0;
    for (const char* p : phases) {
        const int id = IdOf(p);
        ASSERT_GE(id, 0) << p;
        EXPECT_GT(id, last) << p << " registered out of frame order";
        EXPECT_GT(Profiler::Stats(id).order, lastOrder) << p << " entered out of frame order";
        last = id;
        lastOrder = Profiler::Stats(id).order;
        EXPECT_EQ(Profiler::Stats(id).lastCalls, 1) << p;
        // "Frame" encloses the other phases and is at depth 0; the rest sit directly inside it.
        EXPECT_EQ(Profiler::Stats(id).depth, std::strcmp(p, "Frame") == 0 ? 0 : 1) << p;
    }
    // A frame of 1/60 s at 0.02 s steps runs at most one step; its parts sit inside it.
    const int fixedUpdate = IdOf("FixedUpdate");
    ASSERT_GE(fixedUpdate, 0);
    // The frame may hold no step at all, since 0.0167 s is less than 0.02 s and it depends on what
    // the frame before left over.
    if (Profiler::Stats(fixedUpdate).lastCalls > 0) {
        EXPECT_EQ(Profiler::Stats(fixedUpdate).depth, 2);
    }
}

}  // namespace
}  // namespace vorn
