#include "scene/SlotArray.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace vistrel::slot_storage {

void* Allocate(size_t bytes, size_t alignment) {
    const bool huge = bytes % kHugePageBytes == 0;
    if (huge) alignment = kHugePageBytes;
    void* storage = std::aligned_alloc(alignment, bytes);
    if (storage == nullptr) throw std::bad_alloc();
    return storage;
}

void PreferHugePages(void* storage, size_t bytes) {
    // Only a hint: without huge pages the block works the same, with more TLB misses.
    if (bytes % kHugePageBytes == 0) madvise(storage, bytes, MADV_HUGEPAGE);
}

void Free(void* storage) { std::free(storage); }

} // namespace vistrel::slot_storage
