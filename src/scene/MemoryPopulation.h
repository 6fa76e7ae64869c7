#pragma once
// Backing memory ahead of its first use, on a background thread. The first write to a
// fresh page stops the writing thread while the system finds and clears a page for it;
// for the 2 MiB pages of a large mesh that costs more than a split on this kind of
// machine, and a stream's splits write into every page of the mesh's slot arrays
// within their first fraction of a second. Asked for ahead, the pages are mostly backed
// by the time the splits reach them, and the clearing runs on another core.
//
// Population only backs pages; it never changes what they hold, so it may overlap with
// threads writing there.

#include <cstddef>

namespace vistrel::memory_population {

// Has a background thread ask the system to back [start, start + bytes) with memory,
// 2 MiB at a time, in order of the requests. The range must be mapped readable and
// writable until Withdraw is called for it. A hint: on a system without the means it
// does nothing.
void Request(char* start, size_t bytes);

// Takes back what is still asked for in [start, start + bytes) and waits for the piece
// being populated there, if any: once it returns, nothing populates the range until it
// is asked for again.
void Withdraw(char* start, size_t bytes);

} // namespace vistrel::memory_population
