#include "scene/ZeroedColumn.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace vistrel::zeroed_storage {
namespace {

constexpr size_t kPageBytes = 4096;
// Smaller storage comes from the heap, where the few pages it spans cost little.
constexpr size_t kSmallestMapped = size_t{64} << 10;

// Under AddressSanitizer every column comes from the heap, whose accesses it checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeStorage = false;
#else
constexpr bool kMapLargeStorage = true;
#endif

bool Mapped(size_t bytes) { return kMapLargeStorage && bytes >= kSmallestMapped; }
size_t PageRounded(size_t bytes) { return (bytes + kPageBytes - 1) & ~(kPageBytes - 1); }

} // namespace

void* Allocate(size_t bytes) {
    if (bytes == 0) return nullptr;
    if (!Mapped(bytes)) {
        void* storage = std::calloc(1, bytes);
        if (storage == nullptr) throw std::bad_alloc();
        return storage;
    }
    // Anonymous pages read as zero and take memory only once written.
    void* storage = mmap(nullptr, PageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (storage == MAP_FAILED) throw std::bad_alloc();
    return storage;
}

void Free(void* storage, size_t bytes) {
    if (storage == nullptr) return;
    if (Mapped(bytes))
        munmap(storage, PageRounded(bytes));
    else
        std::free(storage);
}

void Populate(void* storage, size_t bytes, size_t from, size_t to) {
    if (storage == nullptr || !Mapped(bytes)) return;
    // The pages that begin in [from, to), so that ranges which meet share no page.
    from = PageRounded(from);
    to = std::min(PageRounded(to), PageRounded(bytes));
    if (from >= to) return;
    char* const first = static_cast<char*>(storage) + from;
#ifdef MADV_POPULATE_WRITE
    if (madvise(first, to - from, MADV_POPULATE_WRITE) == 0 || errno != EINVAL) return;
#endif
    // A kernel that does not know the request: writing a byte of each page back faults
    // the page in just the same, and keeps the entries it holds.
    volatile char* const pages = first;
    for (size_t at = 0; at < to - from; at += kPageBytes) pages[at] = pages[at];
}

} // namespace vistrel::zeroed_storage
