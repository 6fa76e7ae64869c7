/*
 * Primitives are sorted as they arrive: those within one storage block become indices in that
 * block's list, the rest have their corner data appended to flat arrays. Either store is drawn
 * early once it reaches its limit, and Flush empties both. Each draw sets its own pointers first,
 * so the two kinds can alternate.
 */
#include "viewer/VertexBatches.h"

#include "viewer/GlApi.h"

namespace vistrel {

namespace {

// Large enough that the per-draw cost of GL vanishes, small enough that the pending
// indices of a block stay in the caches while GL reads them.
constexpr size_t kFlushIndices = size_t{3} << 16;
constexpr size_t kFlushCopiedCorners = size_t{3} << 14;

// Local indices start at 0, so 65536 vertices need at most 65535, the largest value a uint16_t
// holds.
static_assert(slot_storage::kHugePageBytes / sizeof(Vertex) <= 65536, "a block's local indices fit in 16 bits");

void PointArraysAt(const Vertex* first, const float* firstTexCoord, BatchAttributes attributes) {
    constexpr GLsizei stride = sizeof(Vertex);
    gl.VertexPointer(3, GL_FLOAT, stride, &first->position.x);
    if (attributes.normals) gl.NormalPointer(GL_FLOAT, stride, &first->normal.x);
    // Texture coordinates lie outside Vertex, in SlotExtras records with their own stride; one
    // index steps through both.
    if (attributes.texCoords) gl.TexCoordPointer(2, GL_FLOAT, sizeof(SlotExtras<Vertex>), firstTexCoord);
}

void Append(std::vector<float>& to, const float* values, int count) { to.insert(to.end(), values, values + count); }

} // namespace

VertexBatches::VertexBatches(const MeshObject& object, GLenum primitive, int cornersPerPrimitive,
                             BatchAttributes attributes)
    : object_(object),
      primitive_(primitive),
      corners_(cornersPerPrimitive),
      attributes_(attributes),
      blockShift_(object.vertices.blockShift()),
      localMask_(static_cast<uint32_t>(object.vertices.slotsPerBlock() - 1)),
      indicesByBlock_(Recycled::WithElements) {
    // Vectors taken over from an earlier frame keep their capacity when cleared.
    for (std::vector<uint16_t>& indices : *indicesByBlock_) indices.clear();
    indicesByBlock_->resize(object.vertices.blockCount());
    gl.EnableClientState(GL_VERTEX_ARRAY);
    if (attributes_.normals) gl.EnableClientState(GL_NORMAL_ARRAY);
    if (attributes_.texCoords) gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
}

VertexBatches::~VertexBatches() {
    // Must come first: the pending draws read the client arrays that the next calls disable.
    Flush();
    if (attributes_.texCoords) gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (attributes_.normals) gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

void VertexBatches::Add(const uint32_t* slots) {
    // The high bits of a slot give its block, the low bits its place there. With a shift of 4,
    // slot 35 is block 2, local index 3, while slot 50 is in block 3, so a line between them is
    // copied.
    const size_t block = slots[0] >> blockShift_;
    for (int k = 1; k < corners_; ++k) {
        if ((slots[k] >> blockShift_) != block) {
            AddCopied(slots);
            return;
        }
    }
    std::vector<uint16_t>& indices = (*indicesByBlock_)[block];
    // A block flushed early is empty again and gets listed a second time; Flush draws it at the
    // first entry and skips the other.
    if (indices.empty()) pendingBlocks_->push_back(block);
    for (int k = 0; k < corners_; ++k) indices.push_back(static_cast<uint16_t>(slots[k] & localMask_));
    if (indices.size() >= kFlushIndices) FlushBlock(block);
}

void VertexBatches::AddCopied(const uint32_t* slots, const Vec3* normal) {
    for (int k = 0; k < corners_; ++k) {
        const Vertex& vertex = VertexAt(slots[k]);
        Append(*copiedPositions_, &vertex.position.x, 3);
        if (attributes_.normals) Append(*copiedNormals_, normal != nullptr ? &normal->x : &vertex.normal.x, 3);
        if (attributes_.texCoords) Append(*copiedTexCoords_, object_.texCoordAt(slots[k]), 2);
    }
    // Tested after a whole primitive, so a draw never splits one. The limit is in corners, the
    // vector holds three floats for each.
    if (copiedPositions_->size() >= 3 * kFlushCopiedCorners) FlushCopied();
}

void VertexBatches::Flush() {
    for (const size_t block : *pendingBlocks_) {
        if (!(*indicesByBlock_)[block].empty()) FlushBlock(block);
    }
    pendingBlocks_->clear();
    FlushCopied();
}

void VertexBatches::FlushBlock(size_t block) {
    std::vector<uint16_t>& indices = (*indicesByBlock_)[block];
    // The block's first slot, so that local index 0 means the same vertex in both pointers.
    const size_t firstSlot = block << blockShift_;
    PointArraysAt(object_.vertices.blockStorage(block), object_.texCoordAt(firstSlot), attributes_);
    // GL reads client-side indices before this call returns, so the list can be cleared at once.
    gl.DrawElements(primitive_, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    indices.clear(); // a block flushed early is pending still, and is passed over when empty
}

void VertexBatches::FlushCopied() {
    if (copiedPositions_->empty()) return;
    gl.VertexPointer(3, GL_FLOAT, 0, copiedPositions_->data());
    if (attributes_.normals) gl.NormalPointer(GL_FLOAT, 0, copiedNormals_->data());
    if (attributes_.texCoords) gl.TexCoordPointer(2, GL_FLOAT, 0, copiedTexCoords_->data());
    gl.DrawArrays(primitive_, 0, static_cast<GLsizei>(copiedPositions_->size() / 3));
    copiedPositions_->clear();
    copiedNormals_->clear();
    copiedTexCoords_->clear();
}

const Vertex& VertexBatches::VertexAt(uint32_t slot) const {
    return object_.vertices.blockStorage(slot >> blockShift_)[slot & localMask_];
}

} // namespace vistrel
