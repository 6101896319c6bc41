#include "engine/physics/detail/BulletHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace vorn::physics_detail {
namespace {

bool Zeroed(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (c[i]) return false;
    return true;
}

// Sizes around each kind of boundary: the fine steps, the quarter steps, the slab limit, the
// pooled limit; alignments Bullet asks for and above.
TEST(BulletHeapTest, BlocksAreAlignedZeroedAndHoldTheirSize) {
    BulletHeap heap;
    const std::size_t sizes[] = {0,    1,     15,    16,        17,        255,           256,
                                 257,  1000,  4096,  kSlabClassLimit - 1, kSlabClassLimit,
                                 kSlabClassLimit + 1, 300000, kPooledLimit, kPooledLimit + 1, 3 << 20};
    for (std::size_t align : {1u, 4u, 16u, 32u, 64u, 128u}) {
        std::vector<void*> blocks;
        for (std::size_t n : sizes) {
            void* p = heap.Allocate(n, align);
            ASSERT_NE(p, nullptr) << n;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::max<std::size_t>(align, 16), 0u)
                << n << " at " << align;
            EXPECT_TRUE(Zeroed(p, n)) << n << " at " << align;
            std::memset(p, 0xA5, n);  // the sanitizer build checks the whole size is ours
            blocks.push_back(p);
        }
        for (void* p : blocks) heap.Free(p);
    }
    for (std::size_t n : sizes) {
        if (n <= kPooledLimit) {
            EXPECT_GE(BulletHeap::ClassBytesFor(n), n);
        }
    }
    EXPECT_EQ(heap.Stats().liveBlocks, 0u);
    EXPECT_TRUE(heap.Release());
}

// A freed block serves the next request of its class, and a reused block is zeroed again.
TEST(BulletHeapTest, FreedBlockServesTheNextRequestOfItsClassWithoutMalloc) {
    BulletHeap heap;
    void* a = heap.Allocate(200);
    void* other = heap.Allocate(5000);
    std::memset(a, 0x7F, 200);
    heap.Free(a);
    const std::size_t calls = heap.Stats().heapCalls;
    EXPECT_EQ(heap.Stats().keptBlocks, 1u);
    void* b = heap.Allocate(193);  // same 16-byte class as 200
    EXPECT_EQ(b, a);
    EXPECT_TRUE(Zeroed(b, 193));
    EXPECT_EQ(heap.Stats().keptBlocks, 0u);
    // Many sizes, freed and asked for again in another order: nothing more from malloc.
    std::vector<void*> blocks;
    for (std::size_t n = 8; n < 60000; n = n * 3 / 2 + 8) blocks.push_back(heap.Allocate(n));
    for (void* p : blocks) heap.Free(p);
    const std::size_t afterFirstRound = heap.Stats().heapCalls;
    blocks.clear();
    for (std::size_t n = 60000; n > 8; n = n * 2 / 3) blocks.push_back(heap.Allocate(n));
    for (void* p : blocks) heap.Free(p);
    EXPECT_EQ(heap.Stats().heapCalls, afterFirstRound);
    EXPECT_LE(afterFirstRound - calls, 1u);  // at most one slab for all of them
    heap.Free(b);
    heap.Free(other);
    EXPECT_TRUE(heap.Release());
}

// Blocks past the slab classes come from malloc one by one and each class keeps at most its
// limit; blocks past the pooled limit are never kept.
TEST(BulletHeapTest, LargeBlocksAreKeptUpToTheLimitAndHugeOnesNotAtAll) {
    BulletHeap heap;
    const std::size_t big = 200000;
    const std::size_t cls = BulletHeap::ClassBytesFor(big);
    std::vector<void*> blocks;
    for (std::size_t total = 0; total < 2 * kKeepLargeBytes; total += cls) blocks.push_back(heap.Allocate(big));
    for (void* p : blocks) heap.Free(p);
    EXPECT_LE(heap.Stats().keptBytes, kKeepLargeBytes);
    EXPECT_GT(heap.Stats().keptBytes, kKeepLargeBytes - cls);
    const std::size_t calls = heap.Stats().heapCalls;
    heap.Free(heap.Allocate(big - 1000));  // same class: from what was kept
    EXPECT_EQ(heap.Stats().heapCalls, calls);

    const std::size_t kept = heap.Stats().keptBlocks;
    heap.Free(heap.Allocate(kPooledLimit + 1));
    heap.Free(heap.Allocate(kPooledLimit + 1));
    EXPECT_EQ(heap.Stats().keptBlocks, kept);
    EXPECT_EQ(heap.Stats().heapCalls, calls + 2);
    EXPECT_TRUE(heap.Release());
}

// Reserve takes the next slab now when the current one is short, so the growth that follows
// makes no malloc; the old slab's rest is not lost but kept as blocks.
TEST(BulletHeapTest, ReserveReadiesRoomAndKeepsTheOldRest) {
    BulletHeap heap;
    // Use the first slab up to less than a quarter of it.
    const std::size_t block = BulletHeap::ClassBytesFor(4000) + 16;
    std::vector<void*> blocks;
    while (blocks.size() * block < kSlabBytes * 7 / 8) blocks.push_back(heap.Allocate(4000));
    ASSERT_EQ(heap.Stats().slabs, 1u);
    heap.Reserve(kSlabBytes / 4);
    EXPECT_EQ(heap.Stats().slabs, 2u);
    EXPECT_GT(heap.Stats().keptBytes, 0u);  // the first slab's rest
    const std::size_t calls = heap.Stats().heapCalls;
    heap.Reserve(kSlabBytes / 4);  // enough room already: nothing
    std::vector<void*> grown;
    for (std::size_t n = 64; n <= kSlabBytes / 16; n *= 2) grown.push_back(heap.Allocate(n));
    EXPECT_EQ(heap.Stats().heapCalls, calls);
    for (void* p : grown) heap.Free(p);
    for (void* p : blocks) heap.Free(p);
    EXPECT_TRUE(heap.Release());
}

// Release gives everything back only once no block is out; the heap works on afterwards, and a
// closed heap forwards to malloc and keeps nothing.
TEST(BulletHeapTest, ReleaseWaitsForTheLastBlockAndCloseStopsKeeping) {
    BulletHeap heap;
    void* small = heap.Allocate(64);
    void* large = heap.Allocate(100000);
    heap.Free(large);
    EXPECT_FALSE(heap.Release());
    EXPECT_EQ(heap.Stats().slabs, 1u);
    EXPECT_GT(heap.Stats().keptBlocks, 0u);
    heap.Free(small);
    EXPECT_TRUE(heap.Release());
    const BulletHeapStats s = heap.Stats();
    EXPECT_EQ(s.slabs, 0u);
    EXPECT_EQ(s.slabBytes, 0u);
    EXPECT_EQ(s.keptBlocks, 0u);
    EXPECT_EQ(s.keptBytes, 0u);
    void* again = heap.Allocate(64);
    std::memset(again, 1, 64);
    heap.Free(again);
    heap.Close();
    const std::size_t calls = heap.Stats().heapCalls;
    heap.Free(heap.Allocate(64));
    heap.Free(heap.Allocate(64));
    EXPECT_EQ(heap.Stats().heapCalls, calls + 2);
    EXPECT_EQ(heap.Stats().keptBlocks, 0u);
    EXPECT_EQ(heap.Stats().slabs, 0u);
}

// Bullet's own allocator (in use before the heap took over) keeps malloc's pointer right before
// the aligned block; such a block is freed to malloc (the sanitizer build reports a leak or a
// bad free otherwise).
TEST(BulletHeapTest, FreesBlocksOfBulletsDefaultAllocator) {
    BulletHeap heap;
    for (std::size_t align : {16u, 64u}) {
        char* real = static_cast<char*>(std::malloc(100 + sizeof(void*) + align - 1));
        auto at = reinterpret_cast<std::uintptr_t>(real + sizeof(void*));
        at = (at + align - 1) & ~(align - 1);
        auto* block = reinterpret_cast<void*>(at);
        static_cast<void**>(block)[-1] = real;
        heap.Free(block);
    }
    EXPECT_EQ(heap.Stats().keptBlocks, 0u);
}

// Threads allocating and freeing at once never get the same block: each writes its mark over
// the whole block and finds it intact before freeing.
TEST(BulletHeapTest, ThreadsAtOnceNeverShareABlock) {
    BulletHeap heap;
    constexpr int kThreads = 4, kRounds = 3000;
    std::vector<int> bad(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&heap, &bad, t] {
            std::vector<std::pair<unsigned char*, std::size_t>> mine;
            for (int i = 0; i < kRounds; ++i) {
                const std::size_t n = 16 + static_cast<std::size_t>((i * 37 + t * 101) % 3000);
                auto* p = static_cast<unsigned char*>(heap.Allocate(n));
                std::memset(p, t + 1, n);
                mine.emplace_back(p, n);
                if (mine.size() > 20 || i == kRounds - 1) {
                    for (auto [q, m] : mine) {
                        for (std::size_t k = 0; k < m; ++k)
                            if (q[k] != t + 1) {
                                ++bad[t];
                                break;
                            }
                        heap.Free(q);
                    }
                    mine.clear();
                }
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
    EXPECT_EQ(heap.Stats().liveBlocks, 0u);
    EXPECT_TRUE(heap.Release());
}

// The physics layer's lists live on the shared heap like Bullet's own blocks.
TEST(BulletHeapTest, ListsGrowOnTheSharedHeap) {
    const std::size_t live = SharedBulletHeap().Stats().liveBlocks;
    {
        HeapList<int> list;
        for (int i = 0; i < 1000; ++i) list.push_back(i);
        EXPECT_EQ(SharedBulletHeap().Stats().liveBlocks, live + 1);
        EXPECT_EQ(list[999], 999);
    }
    EXPECT_EQ(SharedBulletHeap().Stats().liveBlocks, live);
}

// A world's Bullet objects come from the shared heap, and when the last world ends its memory
// goes back to malloc.
TEST(BulletHeapTest, AWorldAllocatesThroughTheSharedHeapAndItsEndGivesTheMemoryBack) {
    ASSERT_EQ(PhysicsWorld::TryCurrent(), nullptr);
    const std::size_t live = SharedBulletHeap().Stats().liveBlocks;
    {
        PhysicsWorld world;
        EXPECT_GT(SharedBulletHeap().Stats().liveBlocks, live + 4);  // configuration, dispatcher, ...
        EXPECT_GT(SharedBulletHeap().Stats().slabs, 0u);
    }
    const BulletHeapStats s = SharedBulletHeap().Stats();
    EXPECT_EQ(s.liveBlocks, live);
    if (live == 0) {
        EXPECT_EQ(s.slabs, 0u);
        EXPECT_EQ(s.keptBlocks, 0u);
    }
}

}  // namespace
}  // namespace vorn::physics_detail
