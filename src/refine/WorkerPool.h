#pragma once
// A few threads kept ready for short rounds of work. The parallel split receiver hands
// them one round for every level of independent records, hundreds of times a second
// while a stream comes in; starting threads for each round would cost more than the
// round's work. Between rounds the threads spin a little, then sleep until the next.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace vistrel {

class WorkerPool {
public:
    // At most `threads` threads work on a round, the caller of Run among them; the others
    // start with the first round that needs them.
    explicit WorkerPool(unsigned threads);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    unsigned threads() const { return threads_; }

    // Wakes the threads for a round that is about to come, so that they are polling by
    // the time it does instead of waking up then.
    void Prepare();

    // Calls `task(begin, end)` on consecutive chunks of 1 to kChunk indices that together
    // cover [0, count), on the pool's threads and the caller, and returns when every call
    // has returned. `task` must not throw. Without threads to be had, the caller does it
    // all. More than kMaxRound indices take several rounds.
    template <class Task>
    void Run(size_t count, Task&& task) {
        for (size_t offset = 0; offset < count; offset += kMaxRound) {
            auto shifted = [&task, offset](size_t begin, size_t end) { task(offset + begin, offset + end); };
            Start(std::min(count - offset, kMaxRound), &shifted, &CallTask<decltype(shifted)>);
        }
    }

    // As Run, for at most kMaxRound indices, but the caller first does `own()` while the
    // pool's threads take the chunks, and then helps with those left: for work of the
    // caller's own that reads what its cache holds, beside work the threads can share.
    // While `own` runs, it may add indices to the round with Publish, and threads that run
    // out of indices wait for more. `own` must not throw.
    template <class Task, class Own>
    void RunBeside(size_t count, Task task, Own own) {
        Start(count, &task, &CallTask<Task>, &own, &CallOwn<Own>);
    }

    // From within the `own` of RunBeside only: the round now covers [0, count), which is
    // no less than before and at most kMaxRound.
    void Publish(size_t count);

    static constexpr size_t kChunk = 16; // one index costs about half a microsecond
    static constexpr size_t kMaxRound = (size_t{1} << 20) - 1; // indices one round can hold

private:
    using Trampoline = void (*)(void* context, size_t begin, size_t end);
    using OwnTrampoline = void (*)(void* context);

    // The task behind a round's context pointer, called as a trampoline.
    template <class Task>
    static void CallTask(void* context, size_t begin, size_t end) {
        (*static_cast<Task*>(context))(begin, end);
    }
    template <class Own>
    static void CallOwn(void* context) {
        (*static_cast<Own*>(context))();
    }

    void Start(size_t count, void* context, Trampoline trampoline, void* ownContext = nullptr,
               OwnTrampoline ownTrampoline = nullptr);
    void StartHelpers();
    void HelperLoop();
    // Takes chunks of the round numbered `round` and runs them until every index is
    // taken or another round has begun.
    void WorkOn(uint64_t round);

    unsigned threads_;
    std::vector<std::thread> helpers_;
    bool helpersStarted_ = false;

    // The round's work word: round number (23 bits), whether indices may still be added
    // (1 bit), index count (20 bits) and next index to take (20 bits), so taking a chunk
    // checks them all in one exchange.
    std::atomic<uint64_t> work_{0};
    std::atomic<uint32_t> round_{0};     // what helpers wait on; changes with each round
    std::atomic<size_t> finished_{0};    // indices done in the current round
    std::atomic<void*> context_{nullptr};
    std::atomic<Trampoline> trampoline_{nullptr};
    std::atomic<bool> stopping_{false};
};

} // namespace vistrel
