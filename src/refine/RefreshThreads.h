#pragma once
// How many threads the work on a large mesh takes at most: the normal refresh after a
// stream passes over a million faces and then half a million vertices, and the parallel
// split receiver applies independent records side by side. Both are bound by memory
// latency: several cores overlap many more of those reads than one can. Both run on the
// threads of one pool for the whole process, which starts a thread only when a pass or a
// run first asks for it: a process that may use one CPU starts none.

namespace vistrel {

// SetRefreshThreads's value when one was set; else the CPUs the process may use
// (ReadUsableCpus, read once), at most eight: enough to hide the reads' latency, but
// leaving cores for the drawing and the download.
unsigned RefreshThreads();
// Overrides the count for the passes and the split receivers made from now on; 0 goes
// back to the CPUs' count.
void SetRefreshThreads(unsigned threads);

} // namespace vistrel
