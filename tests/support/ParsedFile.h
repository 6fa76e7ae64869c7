#pragma once
// Parsing a whole 3DP file held in memory, as the tests of several folders do: the base
// scene, the header flags, the refusal, and where the parser stopped.

#include "format3dp/SceneParser.h"
#include "scene/Diagnostic.h"
#include "scene/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vistrel::testing {

struct ParseOutcome {
    bool ok = false;
    Diagnostic error;
    SceneFileFlags flags;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    uint64_t endPosition = 0; // of the stream after parsing: where the split stream begins
    int depth = 0;            // of the reader after parsing
};

// Parses a whole file (from offset 6) held in an allocation of exactly its size.
ParseOutcome ParseFile(const std::vector<uint8_t>& file);

} // namespace vistrel::testing
