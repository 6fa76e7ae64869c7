#pragma once
// The parts of applying and undoing a vertex split, for the callers that run them apart:
// the receiver of one record runs them all in turn, and the parallel receiver
// (refine/ParallelSplits.h) changes the elements of independent records on several
// threads and does the shared bookkeeping afterwards, in stream order.
//
// Changing the elements touches only what the record names: its split, new, left and
// right vertices (with their face lists), its two new faces and its outer and moved
// faces. Two records that name none of the same vertices or faces can therefore change
// their elements at the same time, in either order, with the same result.

#include "refine/internal/SplitChecks.h"
#include "scene/Mesh.h"

#include <cstddef>
#include <cstdint>

namespace vistrel {

// Room in the list of vertices with stale normals for `count` more, so that marking
// them allocates nothing. Throws std::bad_alloc with the list unchanged.
void ReserveStaleNormalRoom(MeshObject& object, size_t count);

// The change to the elements of a record that SplitFitsMesh accepted, with what it
// found, once the storage of its new vertex and faces exists (SlotArray::EnsureStorage).
// Allocates nothing.
void ApplySplitToElements(MeshObject& object, const VertexSplit& record, const FittingSplit& found);

// Sets the stale-normal marks of the split and new vertices of an applied record, which
// touches only those two vertices. Returns which were newly set: 1 the split vertex,
// 2 the new one.
uint8_t MarkSplitVerticesStale(MeshObject& object, const VertexSplit& record);

// The bookkeeping after ApplySplitToElements and MarkSplitVerticesStale, which gave
// `newlyStale`: the group's current record, the counts, and the newly marked vertices
// listed for the normal refresh (ReserveStaleNormalRoom made room for two).
void CountAppliedSplit(MeshObject& object, SplitGroup& group, VertexSplit& record, uint8_t newlyStale);

// The change to the elements that undoing an applied record makes (UndoFitsMesh accepted
// it), without the bookkeeping: the split vertex goes back to the midpoint and the new
// vertex's faces back to it, at the tail of its face list.
void UndoSplitOnElements(MeshObject& object, const VertexSplit& record);

// The two halves of linking a received record into its group's chain after the current
// record, for a caller that runs them apart. The group's half makes `record` the group's
// current record and returns the record it follows (null for the first). The records'
// half then points `record` and that one at each other, and writes nothing else, so it
// may run on one thread while another decodes the record it follows. `record.next`
// must be null already, as it is in a fresh record.
VertexSplit* LinkSplitIntoGroup(SplitGroup& group, VertexSplit& record);
void LinkSplitToPrevious(VertexSplit& record, VertexSplit* previous);

} // namespace vistrel
