#pragma once
// Splitting a pass over many slots between threads. The normal refresh of a large mesh
// after a stream is a pass over a million faces and then over half a million vertices,
// bound by memory latency; several cores overlap many more of those reads than one can.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace vistrel {

// Calls `visit(begin, end)` on consecutive slices covering [0, count), each slice at least
// `minSlice` long, on up to `maxThreads` threads, the calling thread taking the first slice;
// returns when every slice is done. `visit` must not throw, and slices must touch disjoint
// data (or share it only through atomics). Without spare threads it runs on the caller.
template <class Visit>
void ForEachSlice(size_t count, size_t minSlice, unsigned maxThreads, Visit&& visit) {
    const size_t byWork = std::max<size_t>(count / std::max<size_t>(minSlice, 1), 1);
    const size_t slices = std::min<size_t>(byWork, std::max(maxThreads, 1u));
    const size_t sliceLength = (count + slices - 1) / std::max<size_t>(slices, 1);
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(slices);
    } catch (const std::bad_alloc&) {
        visit(0, count); // no room even to keep threads: all on the caller
        return;
    }
    size_t begin = sliceLength;
    for (; begin < count; begin += sliceLength) {
        const size_t end = std::min(count, begin + sliceLength);
        try {
            helpers.emplace_back([&visit, begin, end] { visit(begin, end); });
        } catch (const std::exception&) {
            break; // no thread (or no memory for one) to be had: the caller does the rest
        }
    }
    visit(0, std::min(count, sliceLength));
    if (begin < count) visit(begin, count);
    for (std::thread& helper : helpers) helper.join();
}

// The threads a refresh of a large mesh uses: enough to hide the reads' latency, but
// leaving cores for the drawing and the download.
inline unsigned RefreshThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

} // namespace vistrel
