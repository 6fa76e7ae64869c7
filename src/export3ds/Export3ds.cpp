// The 3DS export of a scene (see the header).

#include "export3ds/Export3ds.h"

#include "export3ds/internal/C3dsWriter.h"
#include "export3ds/internal/MeshPieces.h"
#include "export3ds/internal/Names3ds.h"
#include "scene/MapNames.h"

#include <set>

namespace vistrel {

namespace {

// The names of the objects written whole, so that the pieces of a cut object differ from them.
std::set<std::string> WholeObjectNames(const Scene& scene) {
    std::set<std::string> names;
    for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next)
        if (!NeedsSplitting(*object)) names.insert(ObjectName3ds(object->name));
    return names;
}

} // namespace

bool Has3dsExtension(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot != std::string_view::npos && SameNameIgnoringCase(path.substr(dot + 1), "3ds");
}

bool Export3ds(const Scene& scene, C3dsOutput& output, std::string& error) {
    C3dsWriter writer(output);
    writer.BeginFile(scene.materials);
    PieceNamer pieceNames(WholeObjectNames(scene));
    for (const MeshObject* object = scene.objectList; object != nullptr; object = object->next) {
        const bool cut = NeedsSplitting(*object);
        const std::string wholeName = ObjectName3ds(object->name);
        ForEachMeshPiece(*object, [&](const MeshPiece3ds& piece) {
            writer.WriteObject(cut ? pieceNames.Next(object->name) : wholeName, piece, scene.materials);
            return writer.error().empty();
        });
    }
    const bool written = writer.FinishFile(scene.cameras, scene.lights);
    if (!written) error = writer.error();
    return written;
}

} // namespace vistrel
