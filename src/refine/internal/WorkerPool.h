#pragma once
// A few threads kept ready for short rounds of work, one set for the whole process. The
// parallel split receiver hands them a round for every level of independent records,
// hundreds of times a second while a stream comes in, and the normal refresh a round for
// each pass over a large mesh; starting threads for each round would cost more than the
// round's work. Between rounds the threads poll a little, then sleep on a condition
// variable until the next.
//
// Each round says how many threads may work on it, the caller among them; a helper
// thread is started only when a round first asks for it, so a process that only ever
// asks for one thread starts none. One round runs at a time: a second thread that asks
// for one waits for the first to end, and a task that asks for a round of its own runs
// that round by itself.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vistrel {

class WorkerPool {
public:
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // The pool every part of the process shares.
    static WorkerPool& Shared();

    // Helper threads started so far (the caller of a round is not one of them).
    size_t helpersStarted() const;

    // Wakes the threads for a round of `threads` that is about to come, so that they are
    // polling by the time it does instead of waking up then.
    void Prepare(unsigned threads);

    // Calls `task(begin, end)` on consecutive chunks of 1 to kChunk indices that together
    // cover [0, count), on at most `threads` threads, the caller among them, and returns
    // when every call has returned. `task` must not throw. With one thread, or from
    // within a task of a round, the caller does it all. More than kMaxRound indices take
    // several rounds.
    template <class Task>
    void Run(unsigned threads, size_t count, Task&& task) {
        for (size_t offset = 0; offset < count; offset += kMaxRound) {
            auto shifted = [&task, offset](size_t begin, size_t end) { task(offset + begin, offset + end); };
            Start(threads, std::min(count - offset, kMaxRound), &shifted, &CallTask<decltype(shifted)>);
        }
    }

    // As Run, for at most kMaxRound indices, but the caller first does `own()` while the
    // pool's threads take the chunks, and then helps with those left: for work of the
    // caller's own that reads what its cache holds, beside work the threads can share.
    // While `own` runs, it may add indices to the round with Publish, and threads that run
    // out of indices wait for more. `own` must not throw, nor start a round itself.
    template <class Task, class Own>
    void RunBeside(unsigned threads, size_t count, Task task, Own own) {
        Start(threads, count, &task, &CallTask<Task>, &own, &CallOwn<Own>);
    }

    // From within the `own` of RunBeside only: the round now covers [0, count), which is
    // no less than before and at most kMaxRound.
    void Publish(size_t count);

    static constexpr size_t kChunk = 16; // one index costs about half a microsecond
    static constexpr size_t kMaxRound = (size_t{1} << 20) - 1; // indices one round can hold
    static constexpr unsigned kMaxThreads = 64;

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

    void Start(unsigned threads, size_t count, void* context, Trampoline trampoline, void* ownContext = nullptr,
               OwnTrampoline ownTrampoline = nullptr);
    void RunAlone(size_t count, void* context, Trampoline trampoline, void* ownContext, OwnTrampoline ownTrampoline);
    // Starts helpers until `threads` threads can work on a round; holds roundLock_.
    void StartHelpers(unsigned threads);
    void WakeHelpers();
    void HelperLoop(unsigned id);
    // Takes chunks of the round numbered `round` and runs them until every index is
    // taken or another round has begun.
    void WorkOn(uint64_t round);

    std::mutex roundLock_; // held by the caller of a round for all of it
    std::vector<std::thread> helpers_;
    std::atomic<size_t> helperCount_{0};

    // The round's work word: round number (23 bits), whether indices may still be added
    // (1 bit), index count (20 bits) and next index to take (20 bits), so taking a chunk
    // checks them all in one exchange.
    std::atomic<uint64_t> work_{0};
    std::atomic<unsigned> roundThreads_{1}; // threads the current round may use
    std::atomic<uint32_t> round_{0};        // what helpers wait on; changes with each round
    std::atomic<size_t> finished_{0};       // indices done in the current round
    std::atomic<void*> context_{nullptr};
    std::atomic<Trampoline> trampoline_{nullptr};
    std::atomic<bool> stopping_{false};

    // Where helpers sleep once they have polled for a while without a new round.
    std::mutex sleepLock_;
    std::condition_variable wake_;
    std::atomic<unsigned> sleepers_{0};
};

} // namespace vistrel
