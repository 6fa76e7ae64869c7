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

// Below this many lines the cover is judged on the drawing thread alone.
constexpr size_t kLinesPerThread = 65536;

using Line = std::array<uint32_t, 2>; // vertex slots, from and to

// Calls add(line) once for each edge to outline: an edge between two drawn faces belongs
// to the one in the lower slot; an edge with no drawn face across it belongs to the face
// beside it. Where a file's adjacency is one-sided (a face names a neighbour that does
// not name it back, as at an edge that more than two faces share), the face draws the
// edge itself rather than lose it. Lines wholly beyond one side of the view volume,
// which GL clips all away, are left out.
template <class Add>
void ForEachOutline(const MeshObject& object, const SampleCoverage& kept, bool everyFaceOutlined, const Add& add) {
    for (const Face* face : object.faces.presentElements()) {
        if (!kept.MayDraw(static_cast<size_t>(face->index))) continue;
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

// Bands of rows that hold about as many lines each, by the rows of the lines' first
// ends: a mesh seldom fills the frame evenly.
std::vector<LineCover::Band> BandsOfEqualWork(const std::vector<uint16_t>& rowOfLine, int rows, size_t parts) {
    std::vector<size_t> linesInRow(static_cast<size_t>(rows) + 1, 0);
    for (const uint16_t row : rowOfLine) ++linesInRow[row];
    std::vector<LineCover::Band> bands;
    int firstRow = 0;
    size_t sum = 0;
    for (int row = 0; row < rows && bands.size() + 1 < parts; ++row) {
        sum += linesInRow[static_cast<size_t>(row)];
        if (sum * parts >= rowOfLine.size() * (bands.size() + 1)) {
            bands.push_back({firstRow, row + 1});
            firstRow = row + 1;
        }
    }
    bands.push_back({firstRow, rows});
    return bands;
}

// Which of `lines` add to the picture (LineCover), judged in bands of rows on a few
// threads; each band walks its lines in order, so the answer does not depend on timing.
void JudgeCover(const SampleCoverage& kept, const std::vector<Line>& lines, std::vector<uint8_t>& adds) {
    LineCover cover(kept.viewport());
    adds.assign(lines.size(), 1);
    if (cover.rows() > 65536) return; // rows are kept in 16 bits; every line is drawn
    RecycledVector<uint16_t, struct RowOfLineTag> rowOfLine;
    rowOfLine->resize(lines.size());
    InParts(lines.size(), kLinesPerThread, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            (*rowOfLine)[k] = static_cast<uint16_t>(cover.RowOf(kept.PointOf(lines[k][0])));
    });
    const std::vector<LineCover::Band> bands =
        BandsOfEqualWork(*rowOfLine, cover.rows(), PartsFor(lines.size(), kLinesPerThread));
    RunParts(bands.size(), [&](size_t part, size_t) {
        const LineCover::Band band = bands[part];
        for (size_t k = 0; k < lines.size(); ++k) {
            const int row = (*rowOfLine)[k];
            if (row < band.firstRow || row >= band.endRow) continue;
            adds[k] = cover.Adds(kept.PointOf(lines[k][0]), kept.PointOf(lines[k][1]), band) ? 1 : 0;
        }
    });
}

} // namespace

// Smoothed lines are blended, so each is drawn. Unsmoothed ones are sent only when they
// add to the picture; a line with an end GL may clip is always sent.
void DrawWireframeEdges(const MeshObject& object, bool culling, bool everyFaceOutlined) {
    const SampleCoverage kept(object, culling, SampleCoverage::Test::Culling);
    VertexBatches batches(object, GL_LINES, 2, {});
    if (everyFaceOutlined) {
        ForEachOutline(object, kept, true, [&](const Line& line) { batches.Add(line.data()); });
        return;
    }
    RecycledVector<Line, struct CoverLinesTag> judged;
    ForEachOutline(object, kept, false, [&](const Line& line) {
        const uint8_t inside = kept.ViewSideOf(line[0]) & kept.ViewSideOf(line[1]) & SampleCoverage::kWellInside;
        if (inside != 0) {
            judged->push_back(line);
        } else {
            batches.Add(line.data());
        }
    });
    RecycledVector<uint8_t, struct CoverAddsTag> adds;
    JudgeCover(kept, *judged, *adds);
    for (size_t k = 0; k < judged->size(); ++k)
        if ((*adds)[k] != 0) batches.Add((*judged)[k].data());
}

} // namespace vistrel
