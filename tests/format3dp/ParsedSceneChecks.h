#pragma once
// What every successfully parsed base scene must satisfy, whatever bytes it came from:
// the mesh invariants (pointers, symmetric adjacency, face lists, active counts), face
// materials and groups in range, groups reset for streaming, and objectList in reverse
// file order.

#include "format3dp/SceneParser.h"
#include "scene/Scene.h"
#include "support/ParsedFile.h"

#include <memory>
#include <string>
#include <vector>

namespace vistrel::testing {

// The first broken invariant, described; empty when the scene satisfies them all.
std::string FindBrokenInvariant(const Scene& scene);

} // namespace vistrel::testing
