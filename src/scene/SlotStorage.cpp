#include "scene/SlotArray.h"

#include <sys/mman.h>

namespace vistrel::slot_storage {

void PreferHugePages(void* storage, size_t bytes) {
    // Only a hint: without huge pages the block works the same, with more TLB misses.
    if (bytes % kHugePageBytes == 0) madvise(storage, bytes, MADV_HUGEPAGE);
}

} // namespace vistrel::slot_storage
