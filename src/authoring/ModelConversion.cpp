#include "authoring/ModelConversion.h"

#include "authoring/SceneAssembly.h"
#include "format3dp/ChunkReader.h"
#include "format3dp/DescriptorStream.h"
#include "format3dp/FileStream.h"
#include "format3dp/MemoryStream.h"
#include "format3dp/SceneParser.h"
#include "format3dp/SceneWriter.h"
#include "format3dp/Wire3dp.h"
#include "scene/LittleEndian.h"
#include "scene/MapNames.h"
#include "scene/SafeFileReplace.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// The 3DP file at `path` up to the end of its scene chunk, all its map names need:
// the split records after it are most of a large scene's file (47 of a million-face
// scene's 47 MB, read again at every conversion over it). False when the file is not
// there or too short for the length its scene chunk gives.
bool ReadSceneChunk(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::unique_ptr<FileStream> file = FileStream::Open(path.string(), FileStream::Mode::Read);
    uint8_t head[kSceneLengthOffset + 4];
    if (!file || file->Read(head, sizeof head) != sizeof head) return false;
    if (ReadLittle16(head) != kFileChunk || ReadLittle16(head + kSceneChunkOffset) != kSceneChunk) return false;
    const uint64_t sceneEnd = uint64_t{kSceneChunkOffset} + ReadLittle32(head + kSceneLengthOffset);
    if (sceneEnd < sizeof head || sceneEnd > file->GetLength()) return false;
    bytes.assign(head, head + sizeof head);
    bytes.resize(static_cast<size_t>(sceneEnd));
    return file->Read(bytes.data() + sizeof head, bytes.size() - sizeof head) == bytes.size() - sizeof head;
}

// The map names of the 3DP scene at `path`, in lower case; none when there is no such
// scene or it cannot be read.
std::set<std::string> MapNamesOfScene(const fs::path& path) {
    std::set<std::string> names;
    std::vector<uint8_t> bytes;
    std::error_code error;
    if (!fs::is_regular_file(path, error) || !ReadSceneChunk(path, bytes)) return names;
    MemoryStream stream(std::move(bytes));
    stream.Seek(6, StreamOrigin::Begin);
    CChunkReader reader(stream);
    Scene scene;
    SceneFileFlags flags;
    Diagnostic why;
    if (!ParseBaseScene(reader, scene, flags, why)) return names;
    for (const Material& material : scene.materials)
        for (const MaterialMap& map : material.maps)
            if (map.used()) names.insert(LowerCase(std::string(map.fileName, strnlen(map.fileName, sizeof map.fileName))));
    return names;
}

bool SameBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    if (fs::file_size(path, error) != bytes.size() || error) return false;
    std::vector<uint8_t> existing;
    return ReadWholeFile(path.string(), existing) && existing == bytes;
}

// Writes the scene into `descriptor` (see ConvertModel) or, when it is -1, into
// `inMemory`. False with `why` when the writer or the file refuses.
bool WriteSceneFile(const Scene& scene, const std::vector<WrittenMesh>& meshes, int descriptor,
                    std::vector<uint8_t>& inMemory, std::string& why) {
    SceneFileFlags flags;
    flags.headlight = scene.lights.empty() ? 1 : 0;
    const std::vector<const WrittenObject*> objects = InWrittenOrder(meshes);
    if (descriptor >= 0 && DescriptorStream::Suits(descriptor)) {
        DescriptorStream out(descriptor);
        if (!WriteScene3dp(scene, objects, flags, out, why)) return false;
        if (out.Flush()) return true;
        why = std::string("writing the scene failed: ") + std::strerror(errno);
        return false;
    }
    MemoryStream out;
    if (!WriteScene3dp(scene, objects, flags, out, why)) return false;
    if (descriptor < 0) {
        inMemory = out.TakeBytes();
        return true;
    }
    if (WriteAllBytes(descriptor, out.bytes())) return true;
    why = std::string("writing the scene failed: ") + std::strerror(errno);
    return false;
}

} // namespace

TextureNamer OutputFolderNamer(const std::string& outputPath) {
    struct State {
        fs::path folder;
        std::set<std::string> ownedBefore; // lower case
        std::set<std::string> given;       // lower case
    };
    auto state = std::make_shared<State>();
    state->folder = fs::path(DirectoryPrefix(outputPath));
    state->ownedBefore = MapNamesOfScene(outputPath);
    return [state](const std::string& wanted, const std::vector<uint8_t>& wlm) {
        for (int n = 1;; ++n) {
            const std::string name = n == 1 ? wanted : NumberedName(wanted, n);
            const std::string key = LowerCase(name);
            if (state->given.count(key) != 0) continue;
            const fs::path path = state->folder / name;
            std::error_code error;
            const bool free = !fs::exists(path, error) || state->ownedBefore.count(key) != 0 ||
                              (fs::is_regular_file(path, error) && SameBytes(path, wlm));
            if (!free) continue;
            state->given.insert(key);
            return name;
        }
    };
}

bool ConvertModel(const std::string& inputPath, const ConversionSettings& settings, const ProgressCallback& progress,
                  ConversionResult& result, AuthoringReport& error, int sceneDescriptor) {
    result = ConversionResult{};
    ImportedScene imported;
    if (!ImportMeshFile(inputPath, settings.import, imported, error)) return false;
    ChooseFirstCamera(imported, settings.camera);
    const TextureNamer namer = settings.outputPath.empty() ? UniqueNamesOnly() : OutputFolderNamer(settings.outputPath);
    result.textures = BakeMapTextures(imported, inputPath, namer);

    result.warnings = std::move(imported.warnings);
    result.notes = std::move(imported.notes);
    Scene scene;
    std::vector<WrittenMesh> meshes;
    AssemblyReport report;
    // Each mesh's arrays are freed once the builder has its own copy.
    if (!AssembleSceneForWriting(std::move(imported), settings.size, progress, scene, meshes, report, error)) {
        result.warnings.clear();
        result.notes.clear();
        return false;
    }
    result.notes.insert(result.notes.end(), report.notes.begin(), report.notes.end());
    result.objectCount = static_cast<int32_t>(meshes.size());
    result.inputFaces = report.inputFaces;
    result.baseFaces = report.baseFaces;
    result.splitCount = report.splitCount;

    std::string why;
    if (!WriteSceneFile(scene, meshes, sceneDescriptor, result.scene, why)) {
        error = {AuthoringProblem::MeshFileRefused, {inputPath, why}};
        return false;
    }
    return true;
}

} // namespace vistrel
