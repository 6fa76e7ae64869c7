#pragma once
// What the importer and the builder have to say about an input (an error that stops the
// conversion, a warning about something left out, a note about the result) as a kind and
// its details, so the command line can word it in the user's language. Counts and indices
// are decimal text; names are as the file gives them.

#include <string>
#include <vector>

namespace vistrel {

// The order is the order of the texts in the string table: append only.
enum class AuthoringProblem {
    UnreadableMeshFile,         // file
    MeshFileRefused,            // file, the importer's own reason
    NoTriangles,                // file
    TooManyMaterials,           // material count, the most that fit
    MeshWithoutTriangles,       // mesh
    MeshTooLarge,               // mesh
    PartialTexCoords,           // mesh
    TriangleVertexOutOfRange,   // mesh, triangle, vertex, vertex count
    TriangleRepeatsVertex,      // mesh, triangle
    VertexNotFinite,            // mesh, vertex
    VertexUnused,               // mesh, vertex
    DegenerateTrianglesDropped, // mesh, triangle count
    MapOutsideFolder,           // material, map name
    UnsupportedLight,           // light
    BaseAboveTarget,            // mesh, base faces, target faces
    UpAxisTurned,               // the model's up axis ("+y")
    MapNotFound,                // material, map reference, the file looked for
    MapUnreadable,              // material, file, the image reader's reason
    MapTooLarge,                // material, file, width, height, the largest side
    MapWritten,                 // source file, name written
    EmbeddedMapWritten,         // material, reference ("*0"), name written
    MapNameTaken,               // name wanted, name written instead
    FramingCameraAdded,         // (nothing): the model has no camera
    SourceCameraMissesModel,    // camera
    ImportOverBudget,           // file, budget in MiB
    ImportStopped,              // file, signal number
    OutputIsInput,              // file
};

struct AuthoringReport {
    AuthoringProblem problem = AuthoringProblem::UnreadableMeshFile;
    std::vector<std::string> details;
};

} // namespace vistrel
