#pragma once
// The threads one render traces on, kept for the whole render so that its many short
// passes do not each start threads. Run hands one task to every thread and returns when
// all have finished it; the task shares out its work itself (an atomic counter).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vistrel {

class RenderThreads {
public:
    // `count` threads besides the caller, or as many as the system gives; none makes
    // Start run the task on the caller.
    explicit RenderThreads(int count);
    ~RenderThreads();
    RenderThreads(const RenderThreads&) = delete;
    RenderThreads& operator=(const RenderThreads&) = delete;

    int count() const { return static_cast<int>(threads_.size()); }

    // Starts `task` on every thread; Wait returns once all have finished it. What the
    // task refers to must stay alive until then.
    void Start(std::function<void()> task);
    void Wait();
    void Run(std::function<void()> task) {
        Start(std::move(task));
        Wait();
    }

private:
    void Work();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::function<void()> task_;
    uint64_t generation_ = 0;
    int running_ = 0;
    bool stopping_ = false;
};

} // namespace vistrel
