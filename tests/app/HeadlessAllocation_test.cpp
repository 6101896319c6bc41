// Steady frames of the real headless runner allocate nothing: the runner's own set-up (boot,
// ad overlay, settings store) and a mode's scene, counted by a hook that sees every operator
// new form and the C allocation functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "engine/core/Core.h"
#include "support/AllocationHook.h"
#include "support/EngineFixture.h"

VORN_ALLOCATION_HOOK()

namespace vorn {
namespace {

constexpr int kWarmUpFrames = 300;
constexpr int kCountedFrames = 600;

TEST(HeadlessAllocation, SteadyFramesOfAModeAllocateNothing) {
    if (!test::AllocationHookActive())
        GTEST_SKIP() << "the sanitizer's allocator intercepts malloc here, so the hook is left out";
    test::TempDir data;
    CommandLine cmd;
    cmd.headless = true;
    cmd.seed = 11;
    cmd.seconds = (kWarmUpFrames + kCountedFrames) / 60.0;
    cmd.dataDir = data.path();
    Log::SetMinimumLevel(LogLevel::Warning);
    HeadlessSession session(cmd, "M0");
    ASSERT_TRUE(session.ok());
    for (int i = 0; i < kWarmUpFrames; ++i) ASSERT_TRUE(session.Frame());

    // Per frame, so a failure names the first frame that allocated.
    std::vector<long> perFrame;
    perFrame.reserve(kCountedFrames);
    for (int i = 0; i < kCountedFrames; ++i) {
        const long before = test::Allocations();
        if (!session.Frame()) break;
        perFrame.push_back(test::Allocations() - before);
    }
    ASSERT_EQ(perFrame.size(), static_cast<size_t>(kCountedFrames)) << "the game quit during the counted frames";
    long total = 0;
    int first = -1;
    for (int i = 0; i < kCountedFrames; ++i) {
        total += perFrame[i];
        if (perFrame[i] && first < 0) first = i;
    }
    EXPECT_EQ(total, 0) << "first allocating frame: " << kWarmUpFrames + first << " ("
                        << (first >= 0 ? perFrame[first] : 0) << " allocations)";
    if (total) {
        // One more frame with the first allocation's call stack on stderr.
        test::TraceNextAllocation();
        session.Frame();
    }
    session.Finish();
}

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
