#pragma once
// What every `vistrel` process sets up before its command runs, whether the command runs
// in the program itself or in the module of the commands that need Qt Gui.

namespace vistrel::app {

// How the C library's heap is set for the command. KeepFreed (FrameMemory.h) is what
// frames need. It also fixes the size from which blocks are mapped on their own at
// 128 KiB: a conversion then gives its large blocks back as it frees them (its peak is
// lower with it), while a stream, which frees few, maps and unmaps every such block anew
// (a million-face `info` took about 10 ms longer with it).
enum class HeapUse {
    KeepFreed,
    LibraryDefaults,
};

void PrepareCommandProcess(HeapUse heap);

} // namespace vistrel::app
