#include "refine/NormalRefresh.h"

#include "refine/RefreshThreads.h"
#include "scene/UsableCpus.h"
#include "refine/internal/UniqueVertices.h"
#include "refine/internal/WorkerPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <vector>

namespace vistrel {
namespace {

// True when `stale` marked vertices are enough that a pass over every face costs less
// than refreshing around each of them.
bool ManyStale(size_t stale, int32_t activeVertices) {
    return stale * 4 > static_cast<size_t>(std::max(activeVertices, 0));
}

// Bits of VertexSlotMark::normalMarks.
constexpr uint8_t kFacesStale = 1;     // not yet refreshed; listed in staleNormalVertices unless manyNormalsStale
constexpr uint8_t kAverageQueued = 2;  // collected for re-averaging in this refresh

// Sets the unit normal of every face in the vertex's list.
void RecomputeFaceNormals(const Vertex& vertex) {
    for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next)
        node->face()->normal = FaceNormal(*node->face());
}

// Sets each vertex's normal to the average of the stored normals of the faces in its
// list, not normalised, walking several face lists in step. The sums still run in each
// list's order, so the results are the same; interleaving only lets the memory reads of
// one list overlap with those of the others.
void AverageStoredNormalsOf(std::span<Vertex* const> vertices) {
    constexpr size_t kLanes = 8;
    for (size_t first = 0; first < vertices.size(); first += kLanes) {
        const size_t lanes = std::min(kLanes, vertices.size() - first);
        const FaceNode* node[kLanes];
        Vec3 sum[kLanes];
        int count[kLanes] = {};
        for (size_t lane = 0; lane < lanes; ++lane) node[lane] = vertices[first + lane]->faceList;
        for (bool walking = true; walking;) {
            walking = false;
            for (size_t lane = 0; lane < lanes; ++lane) {
                if (node[lane] == nullptr) continue;
                sum[lane] += node[lane]->face()->normal;
                ++count[lane];
                node[lane] = node[lane]->next;
                walking = true;
            }
        }
        for (size_t lane = 0; lane < lanes; ++lane)
            vertices[first + lane]->normal = count[lane] > 0 ? sum[lane] / static_cast<float>(count[lane]) : Vec3{};
    }
}

// Calls `visit` for each corner of each face in the vertex's list.
template <class Visit>
void ForEachCornerAround(const Vertex& vertex, Visit&& visit) {
    for (const FaceNode* node = vertex.faceList; node != nullptr; node = node->next)
        for (Vertex* corner : node->face()->vertices)
            if (corner != nullptr) visit(*corner);
}

} // namespace

void RefreshNormalsAround(MeshObject& object, int32_t vertexSlot) {
    Vertex* const vertex = object.vertexAt(vertexSlot);
    if (vertex == nullptr) return;
    RecomputeFaceNormals(*vertex);
    // A corner's average reads only face normals, all final by now, so averaging it once
    // gives what averaging it once per shared face would.
    UniqueVertices corners;
    corners.Add(vertex);
    ForEachCornerAround(*vertex, [&corners](Vertex& corner) { corners.Add(&corner); });
    AverageStoredNormalsOf(corners.Vertices());
}

bool SetNormalsStaleMark(MeshObject& object, const Vertex& vertex) {
    uint8_t& marks = object.vertexMark(vertex).normalMarks;
    if ((marks & kFacesStale) != 0) return false;
    marks |= kFacesStale;
    return true;
}

void ListStaleNormals(MeshObject& object, int32_t vertexSlot) {
    if (object.manyNormalsStale) return;
    // Past a quarter of the vertices the refresh passes over every face anyway, which
    // reads the marks, not the list: a long stream then keeps no list of a million slots.
    if (ManyStale(object.staleNormalVertices.size() + 1, object.activeVertices)) {
        object.manyNormalsStale = true;
        return;
    }
    object.staleNormalVertices.push_back(vertexSlot);
}

void MarkNormalsStale(MeshObject& object, Vertex& vertex) {
    if (SetNormalsStaleMark(object, vertex)) ListStaleNormals(object, vertex.index);
}

namespace {

// For a few marked vertices: each one's faces get new normals, then every corner of
// those faces is averaged once.
void RefreshAroundMarkedVertices(MeshObject& object) {
    // Slot order keeps neighbouring vertices' reads close together in memory.
    std::vector<int32_t>& stale = object.staleNormalVertices;
    std::sort(stale.begin(), stale.end());
    stale.erase(std::unique(stale.begin(), stale.end()), stale.end());

    // First every face normal, so each average below reads final values.
    std::vector<Vertex*> toAverage;
    auto queue = [&object, &toAverage](Vertex& vertex) {
        uint8_t& marks = object.vertexMark(vertex).normalMarks;
        if ((marks & kAverageQueued) != 0) return;
        marks |= kAverageQueued;
        toAverage.push_back(&vertex);
    };
    for (const int32_t slot : stale) {
        Vertex* const vertex = object.vertexAt(slot); // an undo may have removed it since
        if (vertex == nullptr) continue;
        uint8_t& marks = object.vertexMark(*vertex).normalMarks;
        if ((marks & kFacesStale) == 0) continue;
        marks &= static_cast<uint8_t>(~kFacesStale);
        RecomputeFaceNormals(*vertex);
        queue(*vertex);
        ForEachCornerAround(*vertex, queue);
    }
    AverageStoredNormalsOf(toAverage);
    for (const Vertex* vertex : toAverage)
        object.vertexMark(*vertex).normalMarks &= static_cast<uint8_t>(~kAverageQueued);
}

// The normal-refresh bits of a vertex slot, read and set by several threads at once in
// the face pass below. They only ever gain kAverageQueued there, so a relaxed load and
// store suffice: any two threads write the same value.
class SharedNormalMarks {
public:
    explicit SharedNormalMarks(uint8_t& marks) : marks_(marks) {}
    bool Has(uint8_t bit) const { return (marks_.load(std::memory_order_relaxed) & bit) != 0; }
    void Add(uint8_t bit) {
        const uint8_t now = marks_.load(std::memory_order_relaxed);
        if ((now & bit) == 0) marks_.store(static_cast<uint8_t>(now | bit), std::memory_order_relaxed);
    }

private:
    std::atomic_ref<uint8_t> marks_;
};

constexpr unsigned kMaxRefreshThreads = 8;
std::atomic<unsigned> refreshThreadsOverride{0};

// Passes over fewer slots than this run on the caller: waking the threads would cost
// more than they save.
constexpr size_t kLeastSharedSlots = 32 * 1024;
// The pieces the threads take one after another: small enough that a thread the system
// stops holds up little of a pass, large enough that taking one is a small part of it.
constexpr size_t kSlotsPerPiece = 8 * 1024;

} // namespace

unsigned RefreshThreads() {
    const unsigned set = refreshThreadsOverride.load(std::memory_order_relaxed);
    if (set != 0) return set;
    static const unsigned usable = std::clamp(ReadUsableCpus(), 1u, kMaxRefreshThreads);
    return usable;
}

void SetRefreshThreads(unsigned threads) { refreshThreadsOverride.store(threads, std::memory_order_relaxed); }

namespace {

// Calls `visit(begin, end)` on consecutive pieces covering [0, count), on the threads of
// the process's pool and the caller, and returns when every piece is done. The pool's
// threads are kept between passes: starting threads for every pass would cost more than
// a pass over a small mesh, and a thread that ends gives its stack back with a call that
// interrupts every core running the program.
template <class Visit>
void ForEachPiece(size_t count, Visit visit) {
    if (count < kLeastSharedSlots) {
        visit(size_t{0}, count);
        return;
    }
    const size_t pieces = (count + kSlotsPerPiece - 1) / kSlotsPerPiece;
    WorkerPool::Shared().Run(RefreshThreads(), pieces, [&visit, count](size_t first, size_t last) {
        visit(first * kSlotsPerPiece, std::min(count, last * kSlotsPerPiece));
    });
}

// Every face in the slots [begin, end) gets its normal (a face none of whose corners moved
// gets the one it has), and the corners of a face with a marked corner are queued.
void RefreshFaceSlots(MeshObject& object, size_t begin, size_t end) {
    for (size_t slot = begin; slot < end; ++slot) {
        Face* const face = object.faces[slot];
        if (face == nullptr) continue;
        face->normal = FaceNormal(*face);
        bool moved = false;
        for (const Vertex* corner : face->vertices)
            moved |= SharedNormalMarks(object.vertexMark(*corner).normalMarks).Has(kFacesStale);
        if (moved)
            for (const Vertex* corner : face->vertices)
                SharedNormalMarks(object.vertexMark(*corner).normalMarks).Add(kAverageQueued);
    }
}

// Every queued or marked vertex in the slots [begin, end) is averaged, and its marks
// cleared; the face normals are final by then. Collected a batch at a time on the stack:
// a helper thread has nowhere to report an allocation that fails.
void AverageVertexSlots(MeshObject& object, size_t begin, size_t end) {
    std::array<Vertex*, 256> batch;
    size_t batched = 0;
    for (size_t slot = begin; slot < end; ++slot) {
        Vertex* const vertex = object.vertices[slot];
        if (vertex == nullptr) continue;
        uint8_t& marks = object.vertices.mark(slot).normalMarks;
        if (marks != 0) batch[batched++] = vertex; // a marked vertex itself too
        marks = 0;
        if (batched == batch.size()) {
            AverageStoredNormalsOf(batch);
            batched = 0;
        }
    }
    AverageStoredNormalsOf(std::span<Vertex* const>(batch.data(), batched));
}

// For many marked vertices, in passes over the slots instead, split between threads: first
// every face, then the vertices to average. The same vertices are averaged over the same
// lists as above, each by one thread in list order, so the results are the same.
void RefreshEveryFace(MeshObject& object) {
    ForEachPiece(object.faces.size(), [&object](size_t begin, size_t end) { RefreshFaceSlots(object, begin, end); });
    ForEachPiece(object.vertices.size(),
                 [&object](size_t begin, size_t end) { AverageVertexSlots(object, begin, end); });
}

} // namespace

void RefreshStaleNormals(MeshObject& object) {
    if (object.staleNormalVertices.empty() && !object.manyNormalsStale) return;
    if (object.manyNormalsStale || ManyStale(object.staleNormalVertices.size(), object.activeVertices))
        RefreshEveryFace(object);
    else
        RefreshAroundMarkedVertices(object);
    object.staleNormalVertices.clear();
    object.manyNormalsStale = false;
}

void RefreshStaleNormals(Scene& scene) {
    for (const auto& object : scene.objects) RefreshStaleNormals(*object);
}

} // namespace vistrel
