#pragma once
// A hint to the memory system that a cache line is about to be read or written.

namespace vistrel {

// GCC counts a function that only prefetches as free of side effects and drops calls
// to it once inlined; the empty volatile asm keeps the prefetch where it is written.
inline void PrefetchLine(const void* address) {
    __builtin_prefetch(address);
    asm volatile("" : : "r"(address));
}

} // namespace vistrel
