/*
 * Defines the shared table gl; DirectGlApi copies the library's own table, which swaps in gl leave
 * unchanged.
 */
#include "viewer/GlApi.h"

#include "viewer/GlLibrary.h"

namespace vistrel {

GlApi DirectGlApi() { return LoadGlLibrary().api; }

GlApi gl{};

} // namespace vistrel
