#pragma once
// A model file turned into a streamable progressive 3DP scene and the WLM textures it
// names, in memory: import (MeshImport), the first camera (FramingCamera), the textures
// (MapTextures), the progressive meshes (SceneAssembly) and the 3DP writer. Writing the
// files is the caller's.

#include "authoring/AuthoringReport.h"
#include "authoring/FramingCamera.h"
#include "authoring/MapTextures.h"
#include "authoring/MeshImport.h"
#include "authoring/ProgressiveMeshBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct ConversionSettings {
    ImportOptions import;
    BaseSize size;
    CameraChoice camera = CameraChoice::Automatic;
    // Where the scene will be written. Its textures are named for that folder
    // (OutputFolderNamer); empty: for a scene kept in memory (UniqueNamesOnly).
    std::string outputPath;
};

struct ConversionResult {
    std::vector<uint8_t> scene;         // the 3DP file
    std::vector<BakedTexture> textures; // to go beside it, at their relative names
    std::vector<AuthoringReport> warnings;
    std::vector<AuthoringReport> notes;
    int32_t objectCount = 0;
    int64_t inputFaces = 0;
    int64_t baseFaces = 0;
    int64_t splitCount = 0;
};

// Converts `inputPath`. Progress runs from 0 to 1 over building the meshes. False with
// `error` when the model cannot be read or built. With `sceneDescriptor` (an open file,
// empty, at offset 0) the 3DP file is written there as it is made and `result.scene`
// stays empty: a large scene is then never held in memory whole (a regular file is
// written a block at a time; a pipe or a device gets the bytes once they are all made).
bool ConvertModel(const std::string& inputPath, const ConversionSettings& settings, const ProgressCallback& progress,
                  ConversionResult& result, AuthoringReport& error, int sceneDescriptor = -1);

// Names textures for a scene written to `outputPath`: the wanted name unless a file of
// that name beside it holds other bytes and is not named by the scene file being
// replaced there (a texture of an earlier conversion of the same output); then the first
// free "name-2.wlm", "name-3.wlm", ... So a second model converted into the same folder
// never overwrites the first one's textures, and converting again replaces one's own.
TextureNamer OutputFolderNamer(const std::string& outputPath);

} // namespace vistrel
