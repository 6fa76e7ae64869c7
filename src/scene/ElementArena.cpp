#include "scene/ElementArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VISTREL_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define VISTREL_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define VISTREL_POISON(address, bytes) ((void)(address), (void)(bytes))
#define VISTREL_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace vistrel::element_arena {
namespace {

constexpr size_t kPageBytes = 4096;
constexpr size_t kLargestAlignment = size_t{2} << 20;
// Memory is committed in steps of this much, so small blocks cost no system call each.
constexpr size_t kCommitStep = size_t{2} << 20;
// Without that much address space the process has bigger problems than meshes.
constexpr uint64_t kSmallestReservation = uint64_t{1} << 30;

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

class Arena {
public:
    void* Allocate(size_t bytes) {
        if (bytes < 64 || !std::has_single_bit(bytes)) throw std::bad_alloc();
        const std::lock_guard lock(mutex_);
        if (base == nullptr) Reserve();
        if (inUse_ + bytes > limit_) throw std::bad_alloc();
        std::vector<char*>& spare = freeBlocks_[std::countr_zero(bytes)];
        char* block = nullptr;
        if (!spare.empty()) {
            block = spare.back();
            spare.pop_back();
        } else {
            block = Carve(bytes);
        }
        VISTREL_UNPOISON(block, bytes);
        inUse_ += bytes;
        return block;
    }

    void Free(void* storage, size_t bytes) {
        if (storage == nullptr) return;
        const std::lock_guard lock(mutex_);
        char* const block = static_cast<char*>(storage);
        inUse_ -= bytes;
        // Whole pages go back to the system; the range stays usable and reads as zero.
        if (bytes >= kPageBytes) madvise(block, bytes, MADV_DONTNEED);
        VISTREL_POISON(block, bytes);
        // Freeing runs in destructors: when even the free list cannot grow, the block's
        // address range is given up rather than the program ended.
        try {
            freeBlocks_[std::countr_zero(bytes)].push_back(block);
        } catch (const std::bad_alloc&) {
        }
    }

    void LimitTo(uint64_t bytes) {
        const std::lock_guard lock(mutex_);
        limit_ = bytes;
    }

    uint64_t BytesInUse() {
        const std::lock_guard lock(mutex_);
        return inUse_;
    }

    // Without the lock: debug builds ask this for every pointer they store.
    bool Contains(const void* address) const {
        const char* const at = static_cast<const char*>(address);
        return base != nullptr && at >= base + kFirstUsable && at < base + used_.load(std::memory_order_acquire);
    }

private:
    // The first bytes are never handed out, so offset 0 can stand for null.
    static constexpr size_t kFirstUsable = 64;

    void Reserve() {
        // Only address space: nothing is committed until Carve asks for it.
        for (uint64_t bytes = kReservedBytes; bytes >= kSmallestReservation; bytes /= 2) {
            void* range = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (range == MAP_FAILED) continue;
            base = static_cast<char*>(range);
            reserved_ = bytes;
            used_.store(kFirstUsable, std::memory_order_release);
            return;
        }
        throw std::bad_alloc();
    }

    char* Carve(size_t bytes) {
        const size_t start = AlignUp(used_.load(std::memory_order_relaxed), std::min(bytes, kLargestAlignment));
        if (start + bytes > reserved_ || start + bytes < start) throw std::bad_alloc();
        if (start + bytes > committed_) Commit(start + bytes);
        used_.store(start + bytes, std::memory_order_release);
        return base + start;
    }

    void Commit(size_t end) {
        const size_t newEnd = std::min<size_t>(AlignUp(end, kCommitStep), reserved_);
        if (mprotect(base + committed_, newEnd - committed_, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
        VISTREL_POISON(base + committed_, newEnd - committed_);
        committed_ = newEnd;
    }

    std::mutex mutex_;
    uint64_t reserved_ = 0;
    std::atomic<size_t> used_ = 0; // bytes from base carved out so far
    size_t committed_ = 0; // bytes from base readable and writable
    std::vector<char*> freeBlocks_[64]; // by log2 of the size
    uint64_t inUse_ = 0;
    uint64_t limit_ = UINT64_MAX;
};

Arena& TheArena() {
    static Arena* const arena = new Arena(); // never destroyed: blocks may be freed during exit
    return *arena;
}

} // namespace

void* Allocate(size_t bytes) { return TheArena().Allocate(bytes); }

void Free(void* storage, size_t bytes) { TheArena().Free(storage, bytes); }

bool Contains(const void* address) { return TheArena().Contains(address); }

void LimitTo(uint64_t bytes) { TheArena().LimitTo(bytes); }

void RemoveLimit() { TheArena().LimitTo(UINT64_MAX); }

uint64_t BytesInUse() { return TheArena().BytesInUse(); }

void FailEncoding(const void* pointer) {
    std::fprintf(stderr, "vistrel: %p is not an element of the element arena\n", pointer);
    std::abort();
}

} // namespace vistrel::element_arena
