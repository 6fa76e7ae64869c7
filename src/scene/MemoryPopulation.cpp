#include "scene/MemoryPopulation.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace vistrel::memory_population {
namespace {

constexpr size_t kPieceBytes = size_t{2} << 20; // one huge page per system call
// Threads that populate side by side. On a virtual machine whose host backs the guest's
// memory on first use, one thread backs about 0.5 GB/s and four about 1.5 GB/s.
constexpr unsigned kMostThreads = 4;

struct Range {
    char* start = nullptr;
    size_t bytes = 0;
    char* end() const { return start + bytes; }
    bool Overlaps(const char* from, const char* to) const { return bytes > 0 && start < to && from < end(); }
};

class Populator {
public:
    void Request(char* start, size_t bytes) {
        const std::lock_guard lock(mutex_);
        if (unavailable_ || bytes == 0) return;
        pending_.push_back({start, bytes});
        if (!started_ && !Start()) return;
        wake_.notify_all();
    }

    void Withdraw(char* start, size_t bytes) {
        std::unique_lock lock(mutex_);
        char* const end = start + bytes;
        std::deque<Range> kept;
        for (const Range& range : pending_) {
            if (!range.Overlaps(start, end)) {
                kept.push_back(range);
                continue;
            }
            // What lies outside the withdrawn range stays asked for.
            if (range.start < start) kept.push_back({range.start, static_cast<size_t>(start - range.start)});
            if (range.end() > end) kept.push_back({end, static_cast<size_t>(range.end() - end)});
        }
        pending_ = std::move(kept);
        pieceDone_.wait(lock, [&] {
            return std::none_of(inFlight_.begin(), inFlight_.end(),
                                [&](const Range& piece) { return piece.Overlaps(start, end); });
        });
    }

private:
    // Under the lock. False, with nothing left asked for, when no thread can be made.
    bool Start() {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMostThreads);
        inFlight_.resize(threads);
        for (unsigned t = 0; t < threads; ++t) {
            try {
                std::thread([this, t] { Run(inFlight_[t]); }).detach();
                started_ = true;
            } catch (const std::system_error&) {
                break;
            }
        }
        if (!started_) {
            unavailable_ = true;
            pending_.clear();
        }
        return started_;
    }

    // One thread's loop; `piece` is its entry of inFlight_.
    void Run(Range& piece) {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !pending_.empty(); });
            Range& next = pending_.front();
            piece = {next.start, std::min(next.bytes, kPieceBytes)};
            next.start += piece.bytes;
            next.bytes -= piece.bytes;
            if (next.bytes == 0) pending_.pop_front();
            lock.unlock();
            const bool refused = madvise(piece.start, piece.bytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL;
            lock.lock();
            // A kernel without the call refuses it outright: stop asking.
            if (refused) {
                unavailable_ = true;
                pending_.clear();
            }
            piece = {};
            pieceDone_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable pieceDone_;
    std::deque<Range> pending_;
    std::vector<Range> inFlight_; // per thread: the piece it populates outside the lock
    bool started_ = false;
    bool unavailable_ = false;
};

Populator& ThePopulator() {
    static Populator* const populator = new Populator(); // never destroyed: its thread runs to the end
    return *populator;
}

} // namespace

void Request(char* start, size_t bytes) { ThePopulator().Request(start, bytes); }

void Withdraw(char* start, size_t bytes) { ThePopulator().Withdraw(start, bytes); }

} // namespace vistrel::memory_population
