#include "refine/internal/WorkerPool.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <new>

namespace vistrel {
namespace {

constexpr int kIndexBits = 20;
constexpr uint64_t kIndexMask = (uint64_t{1} << kIndexBits) - 1;
constexpr uint64_t kOpenBit = uint64_t{1} << (2 * kIndexBits);
constexpr int kRoundShift = 2 * kIndexBits + 1;
constexpr uint64_t kRoundMask = (uint64_t{1} << (64 - kRoundShift)) - 1;
// Helpers poll this long for the next round before they sleep: a stream's rounds come
// within tens of microseconds of each other, and waking a sleeping thread costs about that.
// Measured streaming a million faces on eight threads of a shared 15-core host, thirty
// rounds each taking turns (min / median / max seconds): 50 us 0.123 / 0.137 / 0.219,
// no poll 0.147 / 0.160 / 0.455. In a whole `vistrel info` of a million faces, where the
// reading between rounds takes longer than in that benchmark, 300 us streamed in 241 / 243 /
// 254 ms against 50 us's 239 / 252 / 254 (seven runs each, taking turns with the build
// before the shared pool, 224 / 235 / 236): the longer poll keeps the helpers awake across
// the reading.
constexpr auto kPollBeforeSleep = std::chrono::microseconds(300);
// Past a short spin a polling helper yields its core on every look. A whole `vistrel info`
// of a million faces costs the same on a quiet machine (15 runs, taking turns: 169 / 175 /
// 197 ms against 171 / 174 / 185) but about a third of the processor time under sixteen
// busy loops (650 against 1,550-1,770 ms), its wall time there as noisy either way
// (medians 398 / 472 / 687 / 556 against 624 / 366 / 568 / 792 ms in four runs).
constexpr int kSpinsBeforeYield = 64;

uint64_t WorkWord(uint64_t round, bool open, uint64_t count, uint64_t next) {
    return (round << kRoundShift) | (open ? kOpenBit : 0) | (count << kIndexBits) | next;
}
uint64_t RoundOf(uint64_t word) { return word >> kRoundShift; }
bool IsOpen(uint64_t word) { return (word & kOpenBit) != 0; }
uint64_t CountOf(uint64_t word) { return (word >> kIndexBits) & kIndexMask; }
uint64_t NextOf(uint64_t word) { return word & kIndexMask; }

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Set while this thread works on a round of any pool: a round asked for then runs on
// this thread alone, since the pool's threads are busy with the round it is part of.
thread_local bool insideRound = false;
// While this thread runs a round alone with work of its own: the indices published.
thread_local size_t* alonePublished = nullptr;

class InsideRound {
public:
    InsideRound() : was_(insideRound) { insideRound = true; }
    ~InsideRound() { insideRound = was_; }
    InsideRound(const InsideRound&) = delete;
    InsideRound& operator=(const InsideRound&) = delete;

private:
    bool was_;
};

} // namespace

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool() {
    stopping_.store(true, std::memory_order_seq_cst);
    WakeHelpers();
    for (std::thread& helper : helpers_) helper.join();
}

size_t WorkerPool::helpersStarted() const { return helperCount_.load(std::memory_order_relaxed); }

void WorkerPool::StartHelpers(unsigned threads) {
    const size_t wanted = std::min(threads, kMaxThreads) - 1;
    if (helpers_.size() >= wanted) return;
    try {
        helpers_.reserve(wanted);
        while (helpers_.size() < wanted) {
            const auto id = static_cast<unsigned>(helpers_.size() + 1);
            helpers_.emplace_back([this, id] { HelperLoop(id); });
        }
    } catch (const std::exception&) {
        // No thread (or no memory for one) to be had: the rounds run on those there are.
    }
    helperCount_.store(helpers_.size(), std::memory_order_relaxed);
}

// A new round number for the helpers, and a wake-up for those asleep. The sleepers count
// is raised before a helper looks at the round number one last time and sleeps, and the
// round number is raised here before the count is read, both in one total order: either
// the helper sees the new round and does not sleep, or this sees it and wakes it.
void WorkerPool::WakeHelpers() {
    round_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
    { const std::lock_guard<std::mutex> lock(sleepLock_); } // a helper between its check and its wait is in it
    wake_.notify_all();
}

void WorkerPool::Prepare(unsigned threads) {
    if (threads < 2 || insideRound) return;
    const std::unique_lock<std::mutex> lock(roundLock_, std::try_to_lock);
    if (!lock.owns_lock()) return; // a round is on: the threads are awake
    StartHelpers(threads);
    if (helpers_.empty()) return;
    roundThreads_.store(std::min(threads, kMaxThreads), std::memory_order_relaxed);
    WakeHelpers(); // no work word yet: they find nothing and poll
}

void WorkerPool::RunAlone(size_t count, void* context, Trampoline trampoline, void* ownContext,
                          OwnTrampoline ownTrampoline) {
    if (ownTrampoline != nullptr) {
        size_t* const outer = alonePublished;
        alonePublished = &count;
        ownTrampoline(ownContext);
        alonePublished = outer;
    }
    for (size_t begin = 0; begin < count; begin += kChunk) trampoline(context, begin, std::min(count, begin + kChunk));
}

void WorkerPool::Start(unsigned threads, size_t count, void* context, Trampoline trampoline, void* ownContext,
                       OwnTrampoline ownTrampoline) {
    const bool open = ownTrampoline != nullptr;
    if (count == 0 && !open) return;
    if (threads < 2 || insideRound) {
        RunAlone(count, context, trampoline, ownContext, ownTrampoline);
        return;
    }
    const std::lock_guard<std::mutex> lock(roundLock_);
    const InsideRound inside;
    StartHelpers(threads);
    if (helpers_.empty()) {
        RunAlone(count, context, trampoline, ownContext, ownTrampoline);
        return;
    }
    const uint64_t round = (RoundOf(work_.load(std::memory_order_relaxed)) + 1) & kRoundMask;
    roundThreads_.store(std::min<unsigned>(threads, static_cast<unsigned>(helpers_.size()) + 1),
                        std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    trampoline_.store(trampoline, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    work_.store(WorkWord(round, open, count, 0), std::memory_order_release);
    WakeHelpers();
    if (open) {
        ownTrampoline(ownContext);
        // No more indices: threads that find none left now leave the round.
        const uint64_t word = work_.fetch_and(~kOpenBit, std::memory_order_acq_rel);
        count = static_cast<size_t>(CountOf(word));
    }
    WorkOn(round);
    while (finished_.load(std::memory_order_acquire) < count) Relax();
}

void WorkerPool::Publish(size_t count) {
    assert(count <= kMaxRound);
    if (alonePublished != nullptr) {
        assert(count >= *alonePublished);
        *alonePublished = count;
        return;
    }
    uint64_t word = work_.load(std::memory_order_relaxed);
    // Indices are only added, and the work word holds at most kMaxRound of them.
    assert(IsOpen(word) && count >= CountOf(word));
    while (!work_.compare_exchange_weak(word, WorkWord(RoundOf(word), true, count, NextOf(word)),
                                        std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void WorkerPool::WorkOn(uint64_t round) {
    const uint64_t threads = roundThreads_.load(std::memory_order_relaxed);
    uint64_t word = work_.load(std::memory_order_acquire);
    while (RoundOf(word) == round) {
        const uint64_t begin = NextOf(word);
        if (begin >= CountOf(word)) {
            if (!IsOpen(word)) return;
            Relax(); // more indices may come
            word = work_.load(std::memory_order_acquire);
            continue;
        }
        // Chunks shrink as the round runs out, so the threads finish close together; while
        // indices are still being added, a chunk takes what there is, up to kChunk, since
        // the indices come a few at a time and a task works best on several at once.
        const uint64_t left = CountOf(word) - begin;
        const uint64_t chunk = IsOpen(word) ? std::min<uint64_t>(left, kChunk)
                                            : std::clamp<uint64_t>(left / (2 * threads), 1, kChunk);
        const uint64_t end = begin + chunk;
        if (!work_.compare_exchange_weak(word, WorkWord(round, IsOpen(word), CountOf(word), end),
                                         std::memory_order_acq_rel, std::memory_order_acquire))
            continue; // `word` now holds the current value
        // The round cannot end before these indices are done, so its task stays put.
        void* const context = context_.load(std::memory_order_relaxed);
        const Trampoline trampoline = trampoline_.load(std::memory_order_relaxed);
        trampoline(context, static_cast<size_t>(begin), static_cast<size_t>(end));
        finished_.fetch_add(static_cast<size_t>(end - begin), std::memory_order_release);
        word = work_.load(std::memory_order_acquire);
    }
}

void WorkerPool::HelperLoop(unsigned id) {
    const InsideRound inside;
    // `seen` is read before `stopping_` is looked at, so a pool destroyed before this
    // thread got going is noticed here rather than waited out.
    uint32_t seen = round_.load(std::memory_order_seq_cst);
    bool poll = true; // after a round of its own; a helper left out of one goes back to sleep
    for (;;) {
        if (stopping_.load(std::memory_order_seq_cst)) return;
        uint32_t now = round_.load(std::memory_order_acquire);
        if (poll) {
            const auto deadline = std::chrono::steady_clock::now() + kPollBeforeSleep;
            for (int spins = 1; now == seen; ++spins) {
                // A short spin catches a round that follows at once; past it the helper
                // keeps polling but hands its core to any other thread that can run, so
                // on a busy machine the polls do not take the reading thread's time.
                if (spins < kSpinsBeforeYield)
                    Relax();
                else
                    std::this_thread::yield();
                now = round_.load(std::memory_order_acquire);
                if (spins % 64 == 0 && std::chrono::steady_clock::now() > deadline) break;
            }
        }
        if (now == seen) {
            std::unique_lock<std::mutex> lock(sleepLock_);
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            wake_.wait(lock, [&] { return round_.load(std::memory_order_seq_cst) != seen; });
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            now = round_.load(std::memory_order_acquire);
        }
        seen = now;
        if (stopping_.load(std::memory_order_seq_cst)) return;
        // The work word first: the thread count read after it is that of its round or a
        // later one, and a helper beyond the count leaves the round to the others.
        const uint64_t word = work_.load(std::memory_order_acquire);
        poll = id < roundThreads_.load(std::memory_order_relaxed);
        if (poll) WorkOn(RoundOf(word));
    }
}

} // namespace vistrel
