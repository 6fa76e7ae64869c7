/*
 * Raises malloc's trim threshold to 67108864 bytes, which fits mallopt's int parameter.
 */
#include "viewer/FrameMemory.h"

#include <malloc.h>

namespace vistrel {

void KeepFreedHeapForFrames() { mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeHeapBytes)); }

} // namespace vistrel
