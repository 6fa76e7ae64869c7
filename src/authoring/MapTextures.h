#pragma once
// A model's map images turned into the WLM files the viewer loads: found (MapFileSearch)
// or taken from the model itself (embedded images), decoded (DecodeImage), encoded as
// WLM, and named with a safe relative name that the scene's maps then carry.

#include "authoring/AuthoringReport.h"
#include "authoring/ImportedScene.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vistrel {

struct BakedTexture {
    std::string name;          // relative to the scene file's folder, ending in ".wlm"
    std::vector<uint8_t> wlm;  // the file's bytes
};

// Decides the name a texture is written under, given the name it would like (a safe
// relative ".wlm" name) and its bytes; it may return another safe name when that one
// is taken. The names it returns for one scene must differ.
using TextureNamer = std::function<std::string(const std::string& wanted, const std::vector<uint8_t>& wlm)>;

// The name a texture would like in the output: where the image file found for it
// (`foundPath`) lies in the folder of `modelPath`, or else the file's own name, with the
// extension ".wlm"; for an embedded image ("*N") the name the model gives it, or
// "<model>-<N>.wlm". Always a safe relative name.
std::string WantedTextureName(const std::string& reference, const std::string& foundPath, const ImportedScene& scene,
                              const std::string& modelPath);

// For map slots 0, 2, 3 and 6 of every material: resolves the reference against the
// folder of `modelPath`, reads and encodes each image once (however many maps use it),
// names it through `namer`, and makes the maps name their texture; a map whose image
// cannot be had is emptied with a warning (not found, unreadable, too large). Notes say
// what was written as what.
std::vector<BakedTexture> BakeMapTextures(ImportedScene& scene, const std::string& modelPath, const TextureNamer& namer);

// A namer for a scene that is not written to a folder: the wanted name, made unique
// among the names it has given ("name-2.wlm", ...).
TextureNamer UniqueNamesOnly();

// ASCII letters in lower case: texture names are compared that way.
std::string LowerCase(std::string text);

// "name.wlm" -> "name-<n>.wlm".
std::string NumberedName(const std::string& name, int n);

} // namespace vistrel
