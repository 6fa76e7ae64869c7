#include "viewer/WireframeEdges.h"

#include "scene/Mesh.h"
#include "viewer/InParts.h"
#include "viewer/LineCover.h"
#include "viewer/SampleCoverage.h"
#include "viewer/VertexBatches.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdint>
#include <vector>

namespace vistrel {

namespace {

// Below this many faces (or lines) the work is done on the drawing thread alone.
constexpr size_t kPerThread = 65536;
// Bands of rows judged by each helper thread, one after another.
constexpr size_t kBandsPerHelper = 4;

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
    // By band: the positions in `judged` of the band's lines, in order.
    std::vector<std::vector<uint32_t>> inBand;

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

// Sorts each part's judged lines into the bands, keeping their order.
void SortIntoBands(std::vector<PartLines>& parts, const std::vector<LineCover::Band>& bands, int rows) {
    std::vector<uint8_t> bandOfRow(static_cast<size_t>(rows) + 1, 0); // RowOf gives row 0 when there are none
    for (size_t band = 0; band < bands.size(); ++band)
        for (int row = bands[band].firstRow; row < bands[band].endRow; ++row)
            bandOfRow[static_cast<size_t>(row)] = static_cast<uint8_t>(band);
    RunParts(parts.size(), [&](size_t partIndex, size_t) {
        PartLines& part = parts[partIndex];
        part.inBand.resize(bands.size());
        for (std::vector<uint32_t>& lines : part.inBand) lines.clear();
        for (size_t k = 0; k < part.row.size(); ++k) part.inBand[bandOfRow[part.row[k]]].push_back(static_cast<uint32_t>(k));
    });
}

// Which lines of one band add to the picture (LineCover). The band walks its lines in
// order, so the answer does not depend on timing.
void JudgeBand(const SampleCoverage& kept, LineCover& cover, LineCover::Band band, size_t bandIndex,
               std::vector<PartLines>& parts) {
    for (PartLines& part : parts) {
        for (const uint32_t k : part.inBand[bandIndex]) {
            const Line& line = part.judged[k];
            part.adds[k] = cover.Adds(kept.PointOf(line[0]), kept.PointOf(line[1]), band) ? 1 : 0;
        }
    }
}

void SendBand(const std::vector<PartLines>& parts, size_t bandIndex, VertexBatches& batches) {
    for (const PartLines& part : parts)
        for (const uint32_t k : part.inBand[bandIndex])
            if (part.adds[k] != 0) batches.Add(part.judged[k].data());
    batches.Flush(); // GL starts on them while the next bands are judged
}

// Lines with an end GL may clip are always drawn; they go first.
void SendAlwaysDrawn(const std::vector<PartLines>& parts, VertexBatches& batches) {
    for (const PartLines& part : parts)
        for (const Line& line : part.drawn) batches.Add(line.data());
    batches.Flush();
}

// Judges the lines in bands of rows, a few bands for each helper thread of its own (they
// take the bands in order), while this thread sends each band's lines as soon as it is
// judged: GL's work on the lines (on this thread) runs beside the judging instead of
// after it. A small mesh is judged and sent band after band here.
void JudgeAndSend(const SampleCoverage& kept, LineCover& cover, std::vector<PartLines>& parts,
                  VertexBatches& batches) {
    size_t lines = 0;
    for (const PartLines& part : parts) lines += part.judged.size();
    const size_t threadsWorthIt = PartsFor(lines, kPerThread);
    const size_t helpers = threadsWorthIt > 1 ? threadsWorthIt : 0;
    const std::vector<LineCover::Band> bands =
        BandsOfEqualWork(parts, cover.rows(), helpers > 0 ? kBandsPerHelper * helpers : 1);
    SortIntoBands(parts, bands, cover.rows());
    if (helpers == 0) {
        for (size_t band = 0; band < bands.size(); ++band) {
            JudgeBand(kept, cover, bands[band], band, parts);
            SendBand(parts, band, batches);
        }
        return;
    }
    std::atomic<size_t> nextBand{0};
    std::mutex mutex;
    std::condition_variable bandJudged;
    std::vector<uint8_t> judged(bands.size(), 0); // under the mutex
    std::vector<std::thread> threads;
    for (size_t helper = 0; helper < helpers; ++helper) {
        threads.emplace_back([&] {
            for (size_t band = nextBand++; band < bands.size(); band = nextBand++) {
                JudgeBand(kept, cover, bands[band], band, parts);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    judged[band] = 1;
                }
                bandJudged.notify_one();
            }
        });
    }
    for (size_t band = 0; band < bands.size(); ++band) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            bandJudged.wait(lock, [&] { return judged[band] != 0; });
        }
        SendBand(parts, band, batches);
    }
    for (std::thread& thread : threads) thread.join();
}

} // namespace

// Smoothed lines are blended, so each is drawn. Unsmoothed ones are gathered on a few
// threads, judged on a few more while this one sends them to GL, and sent only when they
// add to the picture; a line with an end GL may clip is always sent.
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
    SendAlwaysDrawn(*parts, batches);
    JudgeAndSend(kept, cover, *parts, batches);
}

} // namespace vistrel
