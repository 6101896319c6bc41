#include "engine/coro/FramePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace vorn::detail {
namespace {

TEST(FramePoolTest, FreedBlockServesTheNextRequestOfItsClass) {
    void* a = AllocateFrame(200);
    std::memset(a, 0xAB, 200);
    const FramePoolStats before = ThisThreadFramePool();
    FreeFrame(a);
    EXPECT_EQ(ThisThreadFramePool().keptBlocks, before.keptBlocks + 1);
    void* other = AllocateFrame(1500);  // another class: not that block
    EXPECT_NE(other, a);
    void* b = AllocateFrame(190);  // same 64-byte class
    EXPECT_EQ(b, a);
    EXPECT_EQ(ThisThreadFramePool().keptBlocks, before.keptBlocks);
    FreeFrame(b);
    FreeFrame(other);
}

TEST(FramePoolTest, BlocksAreAlignedAndSizedAsAsked) {
    std::vector<void*> blocks;
    for (std::size_t n : {1u, 15u, 16u, 48u, 49u, 2000u, 2032u, 2033u, 9000u, 16368u, 16369u, 100000u}) {
        void* p = AllocateFrame(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << n;
        std::memset(p, 0x5A, n);  // the sanitizer build checks the whole size is ours
        blocks.push_back(p);
    }
    for (void* p : blocks) FreeFrame(p);
}

TEST(FramePoolTest, BlocksAboveTheLargestClassAreNotKept) {
    const std::size_t kept = ThisThreadFramePool().keptBlocks;
    FreeFrame(AllocateFrame(64 * 1024));
    EXPECT_EQ(ThisThreadFramePool().keptBlocks, kept);
}

// A burst of one size keeps at most the limit of its class, and the other classes still keep
// their blocks.
TEST(FramePoolTest, EachClassKeepsNoMoreThanItsLimit) {
    std::vector<void*> blocks;
    for (std::size_t total = 0; total < 2 * kFramePoolKeepBytes; total += 16 * 1024)
        blocks.push_back(AllocateFrame(16000));
    for (void* p : blocks) FreeFrame(p);
    EXPECT_EQ(ThisThreadFramePool().largestClassBytes, kFramePoolKeepBytes);
    const std::size_t kept = ThisThreadFramePool().keptBlocks;
    void* p = AllocateFrame(16000);
    EXPECT_EQ(ThisThreadFramePool().keptBlocks, kept - 1);  // served from what was kept
    FreeFrame(AllocateFrame(100));  // this class has a kept block from now on
    const std::size_t withSmall = ThisThreadFramePool().keptBlocks;
    void* small = AllocateFrame(100);
    FreeFrame(small);
    EXPECT_EQ(ThisThreadFramePool().keptBlocks, withSmall);  // the full class did not refuse it
    EXPECT_EQ(AllocateFrame(100), small);
    FreeFrame(small);
    FreeFrame(p);
}

// A frame finished on a worker joins the worker's lists; the worker's exit releases them (the
// sanitizer build reports a leak otherwise).
TEST(FramePoolTest, BlockFreedOnAnotherThreadJoinsThatThreadsLists) {
    void* p = AllocateFrame(300);
    std::size_t keptThere = 0, keptAfterReuse = 1;
    std::thread t([&] {
        FreeFrame(p);
        keptThere = ThisThreadFramePool().keptBlocks;
        void* q = AllocateFrame(300);
        keptAfterReuse = ThisThreadFramePool().keptBlocks;
        FreeFrame(q);
        FreeFrame(AllocateFrame(5000));
    });
    t.join();
    EXPECT_EQ(keptThere, 1u);
    EXPECT_EQ(keptAfterReuse, 0u);
}

}  // namespace
}  // namespace vorn::detail
