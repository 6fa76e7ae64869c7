#pragma once
// Every frame the software GL pipeline allocates and frees several megabytes of vertex
// buffers for its draws. With the C library's defaults the freed top of the heap goes
// back to the system at once and comes back a page fault per page on the next draw: a
// fifth of a textured frame of a million faces. A program that paints calls this once
// at its start to keep up to kKeptFreeHeapBytes of freed heap for the next frame. (It
// sets the process's allocator, so the viewer's library leaves it to the program.)

#include <cstddef>

namespace vistrel {

inline constexpr std::size_t kKeptFreeHeapBytes = std::size_t{64} << 20;

void KeepFreedHeapForFrames();

} // namespace vistrel
