#pragma once
// Meshes converted by the progressive-mesh builder and written as a 3DP file in memory,
// as `vistrel convert` would write them, for tests that stream a realistic file.

#include "authoring/SceneAssembly.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vistrel::testing {

// One material, a base of 5 % of the faces; an empty vector (and a test failure) when
// the builder or the writer refuses.
inline std::vector<uint8_t> ConvertToFile(std::vector<ImportedMesh> meshes) {
    ImportedScene imported;
    imported.meshes = std::move(meshes);
    imported.materials.resize(1);
    Scene scene;
    AssemblyReport report;
    AuthoringReport problem;
    if (!AssembleScene(imported, BaseSize{0, 0.05}, nullptr, scene, report, problem)) {
        ADD_FAILURE() << "the builder refused the meshes";
        return {};
    }
    MemoryStream out;
    std::string error;
    if (!WriteScene3dp(scene, SceneFileFlags{}, out, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    return out.bytes();
}

} // namespace vistrel::testing
