// The worker pool: every index of every round runs exactly once, whatever the round's
// size against the threads and chunks, rounds asked for from several threads or from
// within a round, and a pool can be destroyed at any point.

#include "refine/internal/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

TEST(WorkerPool, EveryIndexOfEveryRoundRunsOnce) {
    WorkerPool pool;
    // Empty, below one chunk, fewer than the threads, uneven, and large rounds.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, WorkerPool::kChunk + 1, size_t{1000}, size_t{65535},
                               WorkerPool::kMaxRound + 5}) {
        std::vector<std::atomic<int>> runs(count);
        for (int round = 0; round < 3; ++round) {
            if (round == 1) pool.Prepare(4);
            pool.Run(4, count, [&](size_t begin, size_t end) {
                EXPECT_LT(begin, end);
                EXPECT_LE(end - begin, WorkerPool::kChunk);
                for (size_t index = begin; index < end; ++index) runs[index].fetch_add(1);
            });
        }
        for (size_t index = 0; index < count; ++index) ASSERT_EQ(runs[index].load(), 3) << "index " << index << " of " << count;
    }
}

TEST(WorkerPool, TheCallersOwnWorkRunsBesideTheRoundAndMayAddToIt) {
    WorkerPool pool;
    struct Case {
        size_t initial, published; // indices at the start, and once the caller's work is done
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1000, 1000}, Case{0, 5000}, Case{100, WorkerPool::kMaxRound}}) {
        std::vector<std::atomic<int>> runs(c.published);
        int own = 0;
        pool.RunBeside(
            4, c.initial,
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

// One thread asked for starts none; more start as rounds first ask for them.
TEST(WorkerPool, StartsHelpersOnlyAsRoundsAskForThem) {
    WorkerPool pool;
    std::atomic<size_t> done{0};
    auto count = [&](size_t begin, size_t end) { done += end - begin; };
    pool.Prepare(1);
    pool.Run(1, 100000, count);
    pool.RunBeside(1, 10, count, [&] { pool.Publish(50); });
    EXPECT_EQ(pool.helpersStarted(), 0u);
    EXPECT_EQ(done.load(), 100050u);
    pool.Run(3, 1000, count);
    EXPECT_EQ(pool.helpersStarted(), 2u);
    pool.Run(2, 1000, count);
    EXPECT_EQ(pool.helpersStarted(), 2u);
    EXPECT_EQ(done.load(), 102050u);
}

// Rounds from several threads at once take turns, and a round asked for within a task
// runs on that task's thread: every index of each runs once.
TEST(WorkerPool, RoundsFromSeveralThreadsAndFromWithinARound) {
    WorkerPool pool;
    constexpr size_t kOuter = 64, kInner = 200;
    std::vector<std::atomic<int>> runs(4 * kOuter * kInner);
    std::vector<std::thread> callers;
    for (size_t caller = 0; caller < 4; ++caller)
        callers.emplace_back([&, caller] {
            for (int repeat = 0; repeat < 20; ++repeat)
                pool.Run(4, kOuter, [&](size_t begin, size_t end) {
                    for (size_t outer = begin; outer < end; ++outer)
                        pool.Run(4, kInner, [&](size_t from, size_t to) {
                            for (size_t inner = from; inner < to; ++inner)
                                runs[(caller * kOuter + outer) * kInner + inner].fetch_add(1);
                        });
                });
        });
    for (std::thread& caller : callers) caller.join();
    for (size_t index = 0; index < runs.size(); ++index) ASSERT_EQ(runs[index].load(), 20) << "index " << index;
}

TEST(WorkerPool, DestroyedBeforeOrRightAfterItsThreadsStart) {
    { WorkerPool unused; }
    { WorkerPool prepared; prepared.Prepare(8); }
    {
        WorkerPool ran;
        std::atomic<size_t> done{0};
        ran.Run(8, 10, [&](size_t begin, size_t end) { done += end - begin; });
        EXPECT_EQ(done.load(), 10u);
    }
}

} // namespace
} // namespace vistrel
