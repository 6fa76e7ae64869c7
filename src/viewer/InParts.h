#pragma once
// Work on a few threads for one frame: the drawing code's passes over a large mesh only
// read it, and split it into parts that need nothing from each other.

#include "scene/UsableCpus.h"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace vistrel {

inline constexpr unsigned kMostDrawingThreads = 4;

// How many parts [0, count) is cut into: one per `minimumPart` items, at most one per
// usable core and kMostDrawingThreads.
inline size_t PartsFor(size_t count, size_t minimumPart) {
    static const unsigned cores = ReadUsableCpus(); // read once: it reads the system
    return std::clamp<size_t>(count / minimumPart, 1, std::min(kMostDrawingThreads, std::max(cores, 1u)));
}

// Runs work(part, parts) for every part on its own thread, this one included, and
// returns when all are done.
template <class Work>
void RunParts(size_t parts, const Work& work) {
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part) helpers.emplace_back([&, part] { work(part, parts); });
    work(size_t{0}, parts);
    for (std::thread& helper : helpers) helper.join();
}

// Runs work(begin, end) over the parts of [0, count) (PartsFor).
template <class Work>
void InParts(size_t count, size_t minimumPart, const Work& work) {
    RunParts(PartsFor(count, minimumPart),
             [&](size_t part, size_t parts) { work(count * part / parts, count * (part + 1) / parts); });
}

} // namespace vistrel
