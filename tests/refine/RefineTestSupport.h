#pragma once
// Small helpers shared by the refinement tests: the known meshes (built once), and
// feeding a fixture split through the wire form the way the model stream does.

#include "refine/Refinement.h"
#include "support/SplitFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vistrel::testing {

inline const KnownSplitMesh& CachedOctahedron() { static const KnownSplitMesh m = KnownOctahedron(false); return m; }
inline const KnownSplitMesh& CachedOctahedronUv() { static const KnownSplitMesh m = KnownOctahedron(true); return m; }
inline const KnownSplitMesh& CachedIcosphere() { static const KnownSplitMesh m = KnownIcosphere(); return m; }
inline const KnownSplitMesh& CachedTwoGroups() { static const KnownSplitMesh m = KnownTwoGroups(); return m; }

// Encodes the record in its object's form and hands it to ReceiveSplit.
inline bool Receive(Scene& scene, const FixtureSplit& split, Diagnostic* refusal = nullptr) {
    const MeshObject* object = scene.objectAt(split.objectIndex);
    const bool wide = object != nullptr && object->usesWideIndices();
    const std::vector<uint8_t> payload = EncodeSplitPayload(split.record, wide);
    return ReceiveSplit(scene, split.objectIndex, split.groupIndex,
                        static_cast<uint16_t>(split.record.movedFaces.size()), payload, refusal);
}

inline std::unique_ptr<Scene> BaseScene(const KnownSplitMesh& known) {
    return BuildScene({&known.base}, MaterialsNeeded(known));
}

// Slots of the faces in a vertex's list, in list order.
inline std::vector<int32_t> FaceListSlots(const MeshObject& object, int32_t vertexSlot) {
    std::vector<int32_t> slots;
    const Vertex* vertex = object.vertexAt(vertexSlot);
    if (vertex == nullptr) return slots;
    for (const FaceNode* node = vertex->faceList; node != nullptr; node = node->next) slots.push_back(node->face()->index);
    return slots;
}

// Threads a sanitizer's runtime may start beside the program's own, with the first
// thread the program starts.
inline constexpr size_t kSanitizerThreads = 1;

// The threads this process runs now.
inline size_t ProcessThreads() {
    size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

} // namespace vistrel::testing
