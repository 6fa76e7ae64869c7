#pragma once
// A mesh as a 3DP file stores it, in plain values, so that tests can build files byte
// for byte (Scene3dpBuilder) and meshes with known splits (SplitFixture) from one shape.

#include "scene/SplitRecords.h"
#include "scene/Vec3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vistrel::testing {

struct FixtureVertex {
    Vec3 position;
    float u = 0.0f;
    float v = 0.0f;
};

struct FixtureFace {
    int32_t corners[3] = {};                // vertex slots
    int32_t neighbours[3] = {-1, -1, -1};   // face slots across corner k -> k+1, -1 = boundary
    uint16_t group = 0;
    uint16_t material = 0;
};

// The seven int32 fields of a group record, in file order.
struct FixtureGroup {
    int32_t anchorFace = 0;
    int32_t splitCount = 0;
    int32_t appliedIndex = -1;
    int32_t reserved[2] = {};
    int32_t faceCount = 0;
    int32_t vertexCount = 0;
};

struct FixtureMesh {
    std::string name = "mesh";
    bool hasTexCoords = false;
    std::vector<std::optional<FixtureVertex>> vertices; // one entry per slot, nullopt = empty
    std::vector<std::optional<FixtureFace>> faces;      // one entry per slot, nullopt = empty
    std::vector<FixtureGroup> groups;
    // Force the wide (32-bit) face form even for small meshes; a file may choose per face.
    bool wideFaces = false;

    int32_t activeVertices() const;
    int32_t activeFaces() const;
};

// One split record of the split stream.
struct FixtureSplit {
    int32_t objectIndex = 0;
    int32_t groupIndex = 0;
    VertexSplit record; // next/prev unused
};

} // namespace vistrel::testing
