// Replaces the global operator new and delete of the binary it is linked into; see
// FailingAllocations.h.

#include "FailingAllocations.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace vistrel::testing {
namespace {

// Serves every operator new below from malloc or aligned_alloc and makes one chosen allocation
// throw std::bad_alloc. A FailOneAllocation arms the counter, Allocate counts it down on whichever
// thread calls, and the destructor disarms it. The counter and the flag are shared by the whole
// process, so two FailOneAllocation objects must not be alive at once.
std::atomic<uint64_t> allocationsLeft{0}; // before the one that fails; 0: none fails
std::atomic<bool> allocationFailed{false};

void* Allocate(std::size_t size, std::size_t alignment) {
    // fetch_sub returns the value before the subtraction, so just the call that finds 1 fails.
    // With nth = 2 the first call takes 2 to 1 and succeeds, and the second throws.
    if (allocationsLeft.load(std::memory_order_relaxed) != 0 &&
        allocationsLeft.fetch_sub(1, std::memory_order_relaxed) == 1) {
        allocationFailed.store(true, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would be taken for running out of memory.
    if (size == 0) size = 1;
    // The plain forms pass 0 and take malloc. aligned_alloc gets a size rounded up to a multiple
    // of the alignment: 100 bytes at 64 become 128.
    void* storage = alignment <= alignof(std::max_align_t)
                        ? std::malloc(size)
                        : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (storage == nullptr) throw std::bad_alloc();
    return storage;
}

} // namespace

FailOneAllocation::FailOneAllocation(uint64_t nth) {
    // Cleared before the counter is armed, so that a failure on another thread is not wiped out.
    allocationFailed.store(false, std::memory_order_relaxed);
    allocationsLeft.store(nth, std::memory_order_seq_cst);
}

FailOneAllocation::~FailOneAllocation() { allocationsLeft.store(0, std::memory_order_seq_cst); }

bool FailOneAllocation::failed() const { return allocationFailed.load(std::memory_order_relaxed); }

} // namespace vistrel::testing

using vistrel::testing::Allocate;

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) { return Allocate(size, static_cast<std::size_t>(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The function is noexcept, so an escaping bad_alloc would end the process; the chosen failure
    // shows up as null here.
    try {
        return Allocate(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// free takes storage from both malloc and aligned_alloc, and ignores null.
void operator delete(void* storage) noexcept { std::free(storage); }
void operator delete[](void* storage) noexcept { std::free(storage); }
void operator delete(void* storage, std::size_t) noexcept { std::free(storage); }
void operator delete[](void* storage, std::size_t) noexcept { std::free(storage); }
void operator delete(void* storage, std::align_val_t) noexcept { std::free(storage); }
void operator delete[](void* storage, std::align_val_t) noexcept { std::free(storage); }
void operator delete(void* storage, std::size_t, std::align_val_t) noexcept { std::free(storage); }
void operator delete[](void* storage, std::size_t, std::align_val_t) noexcept { std::free(storage); }
