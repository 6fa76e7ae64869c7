// The worker pool: every index of every round runs exactly once, whatever the round's
// size against the threads and chunks, and a pool can be destroyed at any point.

#include "refine/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace vistrel {
namespace {

TEST(WorkerPool, EveryIndexOfEveryRoundRunsOnce) {
    WorkerPool pool(4);
    // Empty, below one chunk, fewer than the threads, uneven, and large rounds.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, WorkerPool::kChunk + 1, size_t{1000}, size_t{65535},
                               WorkerPool::kMaxRound + 5}) {
        std::vector<std::atomic<int>> runs(count);
        for (int round = 0; round < 3; ++round) {
            if (round == 1) pool.Prepare();
            pool.Run(count, [&](size_t begin, size_t end) {
                EXPECT_LT(begin, end);
                EXPECT_LE(end - begin, WorkerPool::kChunk);
                for (size_t index = begin; index < end; ++index) runs[index].fetch_add(1);
            });
        }
        for (size_t index = 0; index < count; ++index) ASSERT_EQ(runs[index].load(), 3) << "index " << index << " of " << count;
    }
}

TEST(WorkerPool, TheCallersOwnWorkRunsBesideTheRoundAndMayAddToIt) {
    WorkerPool pool(4);
    struct Case {
        size_t initial, published; // indices at the start, and once the caller's work is done
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1000, 1000}, Case{0, 5000}, Case{100, WorkerPool::kMaxRound}}) {
        std::vector<std::atomic<int>> runs(c.published);
        int own = 0;
        pool.RunBeside(
            c.initial,
            [&](size_t begin, size_t end) {
                for (size_t index = begin; index < end; ++index) runs[index].fetch_add(1);
            },
            [&] {
                ++own;
                for (size_t count = c.initial; count < c.published;) {
                    count = std::min(count + 7, c.published);
                    pool.Publish(count);
                }
            });
        EXPECT_EQ(own, 1) << c.published;
        for (size_t index = 0; index < c.published; ++index)
            ASSERT_EQ(runs[index].load(), 1) << "index " << index << " of " << c.published;
    }
}

TEST(WorkerPool, DestroyedBeforeOrRightAfterItsThreadsStart) {
    { WorkerPool unused(8); }
    { WorkerPool prepared(8); prepared.Prepare(); }
    {
        WorkerPool ran(8);
        std::atomic<size_t> done{0};
        ran.Run(10, [&](size_t begin, size_t end) { done += end - begin; });
        EXPECT_EQ(done.load(), 10u);
    }
    WorkerPool single(1);
    size_t done = 0;
    single.Run(100, [&](size_t begin, size_t end) { done += end - begin; });
    EXPECT_EQ(done, 100u);
}

} // namespace
} // namespace vistrel
