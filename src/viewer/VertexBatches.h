#pragma once
// Collects the primitives of one mesh object (points, edges or triangles over vertex
// slots) and draws them through GL vertex arrays that point straight into the mesh's
// vertex storage blocks: a primitive whose corners all live in one block is drawn
// indexed from that block, with 16-bit indices local to it, so a vertex is sent once
// however many faces share it. A primitive that spans two blocks cannot be indexed
// from one pointer; its corners are copied into a small array of their own and drawn
// unindexed, as are the corners of flat-shaded faces, which carry the face's normal
// instead of their vertex's.
//
// Within one batch primitives are drawn block by block rather than in the order they
// were added; Flush draws everything pending, so callers flush before changing any GL
// state the pending primitives depend on (a material switch).

#include "scene/Mesh.h"
#include "viewer/RecycledVector.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace vistrel {

// What is sent beside the positions.
struct BatchAttributes {
    bool normals = false;
    bool texCoords = false; // as stored; the texture matrix maps them
};

class VertexBatches {
public:
    // Enables the client arrays `attributes` asks for; the destructor draws what is
    // pending and disables them again.
    VertexBatches(const MeshObject& object, GLenum primitive, int cornersPerPrimitive, BatchAttributes attributes);
    ~VertexBatches();
    VertexBatches(const VertexBatches&) = delete;
    VertexBatches& operator=(const VertexBatches&) = delete;

    // One primitive over `cornersPerPrimitive` present vertex slots, in order.
    void Add(const uint32_t* slots);
    // The same, with its corners copied; every corner gets `normal` when it is given.
    void AddCopied(const uint32_t* slots, const Vec3* normal = nullptr);
    // Draws everything added since the last flush.
    void Flush();

private:
    void FlushBlock(size_t block);
    void FlushCopied();
    const Vertex& VertexAt(uint32_t slot) const;

    const MeshObject& object_;
    const GLenum primitive_;
    const int corners_;
    const BatchAttributes attributes_;
    const size_t blockShift_;
    const uint32_t localMask_;
    // Corners local to each block, and the blocks that have some, in first-use order.
    RecycledVector<std::vector<uint16_t>, struct BlockIndicesTag> indicesByBlock_;
    RecycledVector<size_t, struct PendingBlocksTag> pendingBlocks_;
    RecycledVector<float, struct CopiedPositionsTag> copiedPositions_;
    RecycledVector<float, struct CopiedNormalsTag> copiedNormals_;
    RecycledVector<float, struct CopiedTexCoordsTag> copiedTexCoords_;
};

} // namespace vistrel
