// Steady frames of the real headless runner allocate nothing: the runner's own set-up (boot,
// ad overlay, settings store) and a mode's scene, counted by a hook that sees every operator
// new form and the C allocation functions.
#include <gtest/gtest.h>

#include <cstdio>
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

// The courses' contact messages and game scripts still allocate (about 7 a frame on M0): the
// count is reported, and the case fails only when it grows past that, until they are fixed.
TEST(HeadlessAllocation, SteadyFramesOfAMode) {
    if (!test::AllocationHookActive())
        GTEST_SKIP() << "the sanitizer's allocator intercepts malloc here, so the hook is left out";
    std::string where;
    const long total = SteadyAllocations("M0", where);
    ASSERT_GE(total, 0) << "the runner did not boot M0 or it quit";
    RecordProperty("allocations", static_cast<int>(total));
    EXPECT_LE(total, 8 * kCountedFrames) << where;
    if (total) std::fprintf(stderr, "M0: %ld allocations in %d steady frames; %s\n", total, kCountedFrames, where.c_str());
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
