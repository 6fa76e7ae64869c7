#include "viewer/WireframeEdges.h"

#include "scene/Mesh.h"
#include "viewer/InParts.h"
#include "viewer/LineCover.h"
#include "viewer/SampleCoverage.h"
#include "viewer/VertexBatches.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vistrel {

namespace {

// Below this many faces (or lines) the work is done on the drawing thread alone.
constexpr size_t kPerThread = 65536;

using Line = std::array<uint32_t, 2>; // vertex slots, from and to

// Calls add(line) once for each edge to outline of the faces in slots [begin, end): an
// edge between two drawn faces belongs to the one in the lower slot; an edge with no
// drawn face across it belongs to the face beside it. Where a file's adjacency is
// one-sided (a face names a neighbour that does not name it back, as at an edge that
// more than two faces share), the face draws the edge itself rather than lose it. Lines
// wholly beyond one side of the view volume, which GL clips all away, are left out.
template <class Add>
void ForEachOutline(const MeshObject& object, const SampleCoverage& kept, bool everyFaceOutlined, size_t begin,
                    size_t end, const Add& add) {
    const SlotArray<Face>& faces = object.faces;
    for (size_t slot = faces.NextPresent(begin); slot < end; slot = faces.NextPresent(slot + 1)) {
        if (!kept.MayDraw(slot)) continue;
        const Face* face = faces[slot];
        for (int corner = 0; corner < 3; ++corner) {
            const Face* across = face->neighbours[corner];
            if (!everyFaceOutlined && across != nullptr && across->index < face->index &&
                kept.MayDraw(static_cast<size_t>(across->index)) && across->NeighbourSlotOf(face) >= 0)
                continue;
            const Line line = {static_cast<uint32_t>(face->vertices[corner]->index),
                               static_cast<uint32_t>(face->vertices[NextCorner(corner)]->index)};
            if (!kept.LineOutsideView(line[0], line[1])) add(line);
        }
    }
}

// The outlines of one part of the face slots, for the cover.
struct PartLines {
    std::vector<Line> drawn;   // with an end GL may clip: always drawn
    std::vector<Line> judged;  // both ends well inside the view: drawn if they add
    std::vector<uint16_t> row; // of each judged line's first end
    std::vector<uint8_t> adds; // of each judged line, once judged

    void Clear() {
        drawn.clear();
        judged.clear();
        row.clear();
    }
};

void GatherPart(const MeshObject& object, const SampleCoverage& kept, const LineCover& cover, size_t begin,
                size_t end, PartLines& part) {
    part.Clear();
    ForEachOutline(object, kept, false, begin, end, [&](const Line& line) {
        const uint8_t inside = kept.ViewSideOf(line[0]) & kept.ViewSideOf(line[1]) & SampleCoverage::kWellInside;
        if (inside == 0) {
            part.drawn.push_back(line);
            return;
        }
        part.judged.push_back(line);
        part.row.push_back(static_cast<uint16_t>(cover.RowOf(kept.PointOf(line[0]))));
    });
    part.adds.assign(part.judged.size(), 1);
}

// Bands of rows that hold about as many judged lines each: a mesh seldom fills the frame
// evenly.
std::vector<LineCover::Band> BandsOfEqualWork(const std::vector<PartLines>& parts, int rows, size_t bandCount) {
    std::vector<size_t> linesInRow(static_cast<size_t>(rows) + 1, 0);
    size_t lines = 0;
    for (const PartLines& part : parts) {
        for (const uint16_t row : part.row) ++linesInRow[row];
        lines += part.row.size();
    }
    std::vector<LineCover::Band> bands;
    int firstRow = 0;
    size_t sum = 0;
    for (int row = 0; row < rows && bands.size() + 1 < bandCount; ++row) {
        sum += linesInRow[static_cast<size_t>(row)];
        if (sum * bandCount >= lines * (bands.size() + 1)) {
            bands.push_back({firstRow, row + 1});
            firstRow = row + 1;
        }
    }
    bands.push_back({firstRow, rows});
    return bands;
}

// Which judged lines add to the picture (LineCover), in bands of rows on a few threads;
// each band walks its lines in order, so the answer does not depend on timing.
void JudgeCover(const SampleCoverage& kept, LineCover& cover, std::vector<PartLines>& parts) {
    size_t lines = 0;
    for (const PartLines& part : parts) lines += part.judged.size();
    const std::vector<LineCover::Band> bands = BandsOfEqualWork(parts, cover.rows(), PartsFor(lines, kPerThread));
    RunParts(bands.size(), [&](size_t bandIndex, size_t) {
        const LineCover::Band band = bands[bandIndex];
        for (PartLines& part : parts) {
            for (size_t k = 0; k < part.judged.size(); ++k) {
                if (part.row[k] < band.firstRow || part.row[k] >= band.endRow) continue;
                const Line& line = part.judged[k];
                part.adds[k] = cover.Adds(kept.PointOf(line[0]), kept.PointOf(line[1]), band) ? 1 : 0;
            }
        }
    });
}

} // namespace

// Smoothed lines are blended, so each is drawn. Unsmoothed ones are gathered and judged
// on a few threads and sent only when they add to the picture; a line with an end GL may
// clip is always sent.
void DrawWireframeEdges(const MeshObject& object, bool culling, bool everyFaceOutlined) {
    const SampleCoverage kept(object, culling, SampleCoverage::Test::Culling);
    VertexBatches batches(object, GL_LINES, 2, {});
    LineCover cover(kept.viewport());
    if (everyFaceOutlined || cover.rows() > 65536) { // rows are kept in 16 bits
        ForEachOutline(object, kept, everyFaceOutlined, 0, object.faces.size(),
                       [&](const Line& line) { batches.Add(line.data()); });
        return;
    }
    // Vectors of parts taken over from an earlier frame keep their capacity.
    RecycledVector<PartLines, struct WireframePartsTag> parts(Recycled::WithElements);
    const size_t faceSlots = object.faces.size();
    parts->resize(PartsFor(faceSlots, kPerThread));
    RunParts(parts->size(), [&](size_t part, size_t count) {
        GatherPart(object, kept, cover, faceSlots * part / count, faceSlots * (part + 1) / count, (*parts)[part]);
    });
    JudgeCover(kept, cover, *parts);
    for (const PartLines& part : *parts) {
        for (const Line& line : part.drawn) batches.Add(line.data());
        for (size_t k = 0; k < part.judged.size(); ++k)
            if (part.adds[k] != 0) batches.Add(part.judged[k].data());
    }
}

} // namespace vistrel
