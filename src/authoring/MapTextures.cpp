#include "authoring/MapTextures.h"

#include "authoring/ImageDecode.h"
#include "authoring/MapFileSearch.h"
#include "authoring/MapNames.h"
#include "format3dp/FileStream.h"
#include "image/WlmEncoder.h"
#include "scene/MapNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kMaxImageFileBytes = 256u << 20; // no texture file of a real model comes near

std::string WithWlmExtension(const std::string& name) {
    const size_t lastSeparator = name.find_last_of('/');
    const size_t dot = name.rfind('.');
    const bool dotInLastPart = dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator);
    return (dotInLastPart ? name.substr(0, dot) : name) + ".wlm";
}

std::optional<int32_t> EmbeddedIndex(const std::string& reference, const ImportedScene& scene) {
    if (reference.size() < 2 || reference[0] != '*') return std::nullopt;
    size_t index = 0;
    for (size_t i = 1; i < reference.size(); ++i) {
        if (reference[i] < '0' || reference[i] > '9' || index > scene.images.size()) return std::nullopt;
        index = index * 10 + static_cast<size_t>(reference[i] - '0');
    }
    if (index >= scene.images.size()) return std::nullopt;
    return static_cast<int32_t>(index);
}

// One source image, read and encoded once for all the maps that use it.
struct Bake {
    std::string written;           // the texture's name; empty when it could not be made
    std::optional<AuthoringReport> warning; // why not, worded for the first material that used it
};

struct SourceImage {
    std::string key;                  // the resolved path, or "*N"
    std::string label;                // what the messages call it
    std::vector<uint8_t> file;        // encoded bytes, or empty with `rgb` filled
    Texture rgb;
};

std::optional<AuthoringReport> EncodeSource(SourceImage& source, const std::string& material, std::vector<uint8_t>& wlm) {
    if (!source.rgb.hasRows()) {
        ImageDecodeFailure why;
        if (!DecodeImage(source.file, source.rgb, why)) {
            if (why.tooLarge)
                return AuthoringReport{AuthoringProblem::MapTooLarge,
                                       {material, source.label, std::to_string(why.width), std::to_string(why.height),
                                        std::to_string(kMaxImageSide)}};
            return AuthoringReport{AuthoringProblem::MapUnreadable, {material, source.label, why.reason}};
        }
    }
    std::string error;
    if (!EncodeWlm(source.rgb, WlmEncodeOptions{}, wlm, error))
        return AuthoringReport{AuthoringProblem::MapUnreadable, {material, source.label, error}};
    return std::nullopt;
}

} // namespace

std::string LowerCase(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

std::string NumberedName(const std::string& name, int n) {
    const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    return stem + "-" + std::to_string(n) + ".wlm";
}

std::string WantedTextureName(const std::string& reference, const std::string& foundPath, const ImportedScene& scene,
                              const std::string& modelPath) {
    std::string wanted;
    if (const auto index = EmbeddedIndex(reference, scene)) {
        const std::string given = fs::path(scene.images[*index].name).filename().string();
        wanted = given.empty() ? fs::path(modelPath).stem().string() + "-" + std::to_string(*index) : given;
    } else {
        // The file's place under the model's folder, as the file system spells it.
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(modelPath), error).parent_path(), error);
        const fs::path file = fs::weakly_canonical(fs::absolute(fs::path(foundPath), error), error);
        const std::string inside = file.lexically_relative(folder).generic_string();
        wanted = !error && IsSafeMapName(inside) ? inside : file.filename().string();
    }
    for (char& ch : wanted)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == ':' || ch == '\\') ch = '_';
    wanted = WithWlmExtension(wanted);
    // Room for a "-N" a namer may add, inside a 255-character map slot.
    if (!SafeMapName(wanted) || wanted.size() > 240 || wanted == ".wlm") wanted = "texture.wlm";
    return wanted;
}

namespace {

// The image a map reference names: an embedded one, or the file it finds; nullopt (and a
// warning) when it finds none.
std::optional<SourceImage> LocateSource(const std::string& reference, const std::string& material,
                                        const std::string& modelFolder, ImportedScene& scene) {
    SourceImage source;
    if (const auto embedded = EmbeddedIndex(reference, scene)) {
        source.key = source.label = reference;
        const ImportedImage& image = scene.images[*embedded];
        source.file = image.encoded;
        if (image.encoded.empty() && !image.rgb.empty()) {
            source.rgb.width = image.width;
            source.rgb.height = image.height;
            source.rgb.bytesPerPixel = 3;
            source.rgb.pixels = image.rgb;
        }
        return source;
    }
    const MapFileSearch search = FindMapFile(modelFolder, reference);
    if (!search.found) {
        scene.warnings.push_back({AuthoringProblem::MapNotFound, {material, reference, search.lookedFor}});
        return std::nullopt;
    }
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(*search.found, error);
    source.key = error ? *search.found : canonical.string();
    source.label = *search.found;
    if (!ReadWholeFile(source.label, source.file, kMaxImageFileBytes)) source.file.clear(); // then reported as unreadable
    return source;
}

// Encodes one source image and names its texture, saying what it did in the scene's
// notes; or says why not.
Bake MakeTexture(SourceImage& source, const std::string& reference, const std::string& material,
                 const std::string& modelPath, const TextureNamer& namer, ImportedScene& scene,
                 std::vector<BakedTexture>& baked) {
    Bake bake;
    std::vector<uint8_t> wlm;
    bake.warning = EncodeSource(source, material, wlm);
    if (bake.warning) return bake;
    const std::string wanted = WantedTextureName(reference, source.label, scene, modelPath);
    bake.written = namer(wanted, wlm);
    if (bake.written != wanted) scene.notes.push_back({AuthoringProblem::MapNameTaken, {wanted, bake.written}});
    if (EmbeddedIndex(reference, scene))
        scene.notes.push_back({AuthoringProblem::EmbeddedMapWritten, {material, reference, bake.written}});
    else
        scene.notes.push_back({AuthoringProblem::MapWritten, {source.label, bake.written}});
    baked.push_back({bake.written, std::move(wlm)});
    return bake;
}

} // namespace

std::vector<BakedTexture> BakeMapTextures(ImportedScene& scene, const std::string& modelPath, const TextureNamer& namer) {
    std::vector<BakedTexture> baked;
    const std::string folder = DirectoryPrefix(modelPath);
    std::map<std::string, Bake> done; // source key -> its outcome
    for (ImportedMaterial& material : scene.materials) {
        for (const int slot : {0, 2, 3, 6}) {
            std::string& reference = material.maps[slot];
            if (reference.empty()) continue;
            std::optional<SourceImage> source = LocateSource(reference, material.name, folder, scene);
            if (!source) {
                reference.clear();
                continue;
            }
            auto found = done.find(source->key);
            if (found == done.end()) {
                found = done.emplace(source->key, MakeTexture(*source, reference, material.name, modelPath, namer, scene, baked))
                            .first;
                if (found->second.warning) scene.warnings.push_back(*found->second.warning);
            }
            reference = found->second.written;
        }
    }
    return baked;
}

TextureNamer UniqueNamesOnly() {
    // The viewer looks textures up without regard to case, so neither does this.
    auto given = std::make_shared<std::set<std::string>>();
    return [given](const std::string& wanted, const std::vector<uint8_t>&) {
        std::string name = wanted;
        for (int n = 2; given->count(LowerCase(name)) != 0; ++n) name = NumberedName(wanted, n);
        given->insert(LowerCase(name));
        return name;
    };
}

} // namespace vistrel
