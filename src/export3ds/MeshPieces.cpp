// Dense numbering of a mesh's present vertices and faces, cut into 16-bit pieces (see
// the header).

#include "export3ds/internal/MeshPieces.h"

#include "export3ds/internal/Chunks3ds.h"

namespace vistrel {

namespace {

constexpr size_t kMostPerPiece = chunks3ds::kMostPerMesh;

void AddVertex(const MeshObject& object, const Vertex& vertex, MeshPiece3ds& piece) {
    piece.positions.push_back(vertex.position);
    if (object.hasTexCoords) {
        const float* uv = object.texCoordOf(vertex);
        piece.texCoords.push_back(uv[0]);
        piece.texCoords.push_back(uv[1]);
    }
}

void AddFace(const MeshObject& object, const Face& face, const uint16_t numbers[3], MeshPiece3ds& piece) {
    piece.corners.insert(piece.corners.end(), numbers, numbers + 3);
    piece.materials.push_back(object.faceMark(face).material);
}

void Reserve(MeshPiece3ds& piece, const MeshObject& object, size_t vertices, size_t faces) {
    piece.positions.reserve(vertices);
    if (object.hasTexCoords) piece.texCoords.reserve(2 * vertices);
    piece.corners.reserve(3 * faces);
    piece.materials.reserve(faces);
}

// Every present vertex numbered in slot order, every present face in slot order.
bool VisitWhole(const MeshObject& object, const std::function<bool(const MeshPiece3ds&)>& visit) {
    MeshPiece3ds piece;
    Reserve(piece, object, static_cast<size_t>(object.activeVertices), static_cast<size_t>(object.activeFaces));
    std::vector<uint16_t> numberOfSlot(object.vertices.size());
    for (const Vertex* vertex : object.vertices.presentElements()) {
        numberOfSlot[static_cast<size_t>(vertex->index)] = static_cast<uint16_t>(piece.vertexCount());
        AddVertex(object, *vertex, piece);
    }
    for (const Face* face : object.faces.presentElements()) {
        uint16_t numbers[3];
        for (int k = 0; k < 3; ++k) numbers[k] = numberOfSlot[static_cast<size_t>(face->vertices[k]->index)];
        AddFace(object, *face, numbers, piece);
    }
    return visit(piece);
}

// Faces taken breadth first across their neighbours, each piece with the vertices its
// faces use. Slot order would not do: a streamed mesh holds its base faces, spread over
// the whole surface, in its first slots, so a piece of them would share few vertices
// and its border (where a reader's smooth normals break) would run everywhere.
class PieceCutter {
public:
    PieceCutter(const MeshObject& object, const std::function<bool(const MeshPiece3ds&)>& visit)
        : object_(object), visit_(visit), stampOfSlot_(object.vertices.size(), 0),
          numberOfSlot_(object.vertices.size(), 0), queuedSlots_(object.faces.size(), 0) {
        Reserve(piece_, object, kMostPerPiece, kMostPerPiece);
        queue_.reserve(static_cast<size_t>(object.activeFaces));
    }

    bool Run() {
        // Each seed is the first face in slot order not reached yet: one per connected part.
        for (const Face* seed : object_.faces.presentElements()) {
            if (queuedSlots_[static_cast<size_t>(seed->index)] != 0) continue;
            if (!TakeConnectedPart(*seed)) return false;
        }
        return piece_.faceCount() == 0 || ClosePiece();
    }

private:
    bool TakeConnectedPart(const Face& seed) {
        queue_.clear();
        Queue(seed);
        for (size_t next = 0; next < queue_.size(); ++next) {
            const Face& face = *queue_[next];
            if (!Fits(face) && !ClosePiece()) return false;
            Add(face);
            for (int k = 0; k < 3; ++k)
                if (const Face* neighbour = face.neighbours[k]; neighbour != nullptr) Queue(*neighbour);
        }
        return true;
    }

    void Queue(const Face& face) {
        uint8_t& queued = queuedSlots_[static_cast<size_t>(face.index)];
        if (queued != 0) return;
        queued = 1;
        queue_.push_back(&face);
    }

    bool InPiece(const Vertex& vertex) const { return stampOfSlot_[static_cast<size_t>(vertex.index)] == stamp_; }

    bool Fits(const Face& face) const {
        size_t fresh = 0;
        for (int k = 0; k < 3; ++k) {
            const Vertex* vertex = face.vertices[k];
            bool seenInFace = false;
            for (int j = 0; j < k; ++j) seenInFace |= face.vertices[j] == vertex;
            if (!seenInFace && !InPiece(*vertex)) ++fresh;
        }
        return piece_.faceCount() < kMostPerPiece && piece_.vertexCount() + fresh <= kMostPerPiece;
    }

    void Add(const Face& face) {
        uint16_t numbers[3];
        for (int k = 0; k < 3; ++k) {
            const Vertex& vertex = *face.vertices[k];
            const size_t slot = static_cast<size_t>(vertex.index);
            if (!InPiece(vertex)) {
                stampOfSlot_[slot] = stamp_;
                numberOfSlot_[slot] = static_cast<uint16_t>(piece_.vertexCount());
                AddVertex(object_, vertex, piece_);
            }
            numbers[k] = numberOfSlot_[slot];
        }
        AddFace(object_, face, numbers, piece_);
    }

    bool ClosePiece() {
        const bool visited = visit_(piece_);
        piece_.clear();
        ++stamp_; // every vertex is outside the next piece
        return visited;
    }

    const MeshObject& object_;
    const std::function<bool(const MeshPiece3ds&)>& visit_;
    MeshPiece3ds piece_;
    // A vertex slot belongs to the current piece when its stamp is the piece's.
    std::vector<uint32_t> stampOfSlot_;
    std::vector<uint16_t> numberOfSlot_;
    uint32_t stamp_ = 1;
    std::vector<uint8_t> queuedSlots_; // a face slot already queued (or taken)
    std::vector<const Face*> queue_;    // the faces of one connected part, in the order taken
};

} // namespace

void MeshPiece3ds::clear() {
    positions.clear();
    texCoords.clear();
    corners.clear();
    materials.clear();
}

bool NeedsSplitting(const MeshObject& object) {
    return static_cast<uint32_t>(object.activeVertices) > kMostPerPiece ||
           static_cast<uint32_t>(object.activeFaces) > kMostPerPiece;
}

bool ForEachMeshPiece(const MeshObject& object, const std::function<bool(const MeshPiece3ds&)>& visit) {
    if (!NeedsSplitting(object)) return VisitWhole(object, visit);
    return PieceCutter(object, visit).Run();
}

} // namespace vistrel
