#pragma once
// What every successfully parsed base scene must satisfy, whatever bytes it came from:
// the mesh invariants (pointers, symmetric adjacency, face lists, active counts), face
// materials and groups in range, groups reset for streaming, and objectList in reverse
// file order.

#include "format3dp/SceneParser.h"
#include "scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace vistrel::testing {

// The first broken invariant, described; empty when the scene satisfies them all.
std::string FindBrokenInvariant(const Scene& scene);

struct ParseOutcome {
    bool ok = false;
    Diagnostic error;
    SceneFileFlags flags;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    uint64_t endPosition = 0; // of the stream after parsing
    int depth = 0;            // of the reader after parsing
};

// Parses a whole file (from offset 6) held in an allocation of exactly its size.
ParseOutcome ParseFile(const std::vector<uint8_t>& file);

} // namespace vistrel::testing
