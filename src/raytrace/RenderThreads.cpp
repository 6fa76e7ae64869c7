/*
 * Keeps a set of threads asleep between tasks and has each of them run every task once. Start
 * stores the task and raises generation_, Work compares that with the last one it ran, and Wait
 * sleeps until running_ falls to 0. Each Start needs its Wait before the next, since the threads
 * run task_ in place without the lock.
 */
#include "raytrace/RenderThreads.h"

#include <system_error>

namespace vistrel {

RenderThreads::RenderThreads(int count) {
    threads_.reserve(static_cast<size_t>(count > 0 ? count : 0));
    try {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The system gives no more threads: work with those started.
    }
}

RenderThreads::~RenderThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void RenderThreads::Start(std::function<void()> task) {
    if (threads_.empty()) {
        task();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        task_ = std::move(task);
        running_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
}

void RenderThreads::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    task_ = nullptr;
}

void RenderThreads::Work() {
    uint64_t seen = 0;
    for (;;) {
        const std::function<void()>* task; // stays put until every thread has run it
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The counter, not the wake-up itself, tells of a new task, so a thread that was late
            // to sleep or woke for no reason still acts correctly.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            task = &task_;
        }
        (*task)();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) finished_.notify_all();
        }
    }
}

} // namespace vistrel
