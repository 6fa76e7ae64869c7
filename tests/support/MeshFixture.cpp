/*
 * Counts the occupied slots of a fixture mesh; a slot holding nullopt is skipped, so a count can
 * be smaller than the size of its vector.
 */
#include "support/MeshFixture.h"

#include <algorithm>

namespace vistrel::testing {

int32_t FixtureMesh::activeVertices() const {
    return static_cast<int32_t>(std::count_if(vertices.begin(), vertices.end(),
                                              [](const auto& v) { return v.has_value(); }));
}

int32_t FixtureMesh::activeFaces() const {
    return static_cast<int32_t>(std::count_if(faces.begin(), faces.end(),
                                              [](const auto& f) { return f.has_value(); }));
}

} // namespace vistrel::testing
