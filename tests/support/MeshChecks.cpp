/*
 * Turns the pointer graph of a MeshObject into slot numbers and uses them to check the mesh,
 * compare it with a fixture, copy it into one, or print it. Each entry point that takes an object
 * first builds an ObjectIndex from its current slots and records, so an index is valid only while
 * the object stays unchanged. The checks and the comparison gather their findings in a Problems
 * object, whose empty text means success. The dumps print slots and positions in place of
 * addresses, which lets texts taken at different times or from different objects be compared.
 */
#include "support/MeshChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace vistrel::testing {
namespace {

constexpr int kMaxProblems = 20;

// Addresses of the object's present elements and records, resolved without ever
// dereferencing an unknown pointer.
class ObjectIndex {
public:
    // Empty slots are skipped, so a null pointer never becomes a key. Records of all groups share
    // one map, and the stored number is the position within the record's own group; it does not
    // tell which group that is.
    explicit ObjectIndex(const MeshObject& object) {
        for (size_t v = 0; v < object.vertices.size(); ++v)
            if (object.vertices[v]) vertexSlot_[object.vertices[v]] = static_cast<int32_t>(v);
        for (size_t f = 0; f < object.faces.size(); ++f)
            if (object.faces[f]) faceSlot_[object.faces[f]] = static_cast<int32_t>(f);
        for (const SplitGroup& group : object.groups)
            for (size_t r = 0; r < group.records.size(); ++r)
                recordPosition_[group.records[r]] = static_cast<int32_t>(r);
    }
    // -1 for null, -2 for a pointer to no present element.
    int32_t Vertex(const vistrel::Vertex* vertex) const { return Find(vertexSlot_, vertex); }
    int32_t Face(const vistrel::Face* face) const { return Find(faceSlot_, face); }
    int32_t Record(const VertexSplit* record) const { return Find(recordPosition_, record); }

private:
    // Only the pointer's value is compared, so a dangling one can be looked up too. Callers that
    // need a present element test for a negative result, while the snapshot and the dumps keep -1
    // and -2 apart.
    template <typename Map, typename Key> static int32_t Find(const Map& map, Key key) {
        if (key == nullptr) return -1;
        const auto it = map.find(key);
        return it == map.end() ? -2 : it->second;
    }
    std::unordered_map<const vistrel::Vertex*, int32_t> vertexSlot_;
    std::unordered_map<const vistrel::Face*, int32_t> faceSlot_;
    std::unordered_map<const VertexSplit*, int32_t> recordPosition_;
};

// Collects one line per problem. Every call is counted, but text is kept only for the first
// kMaxProblems: after 23 calls, Text() gives 20 lines and then "... and 3 more".
class Problems {
public:
    template <typename... Parts> void Add(const Parts&... parts) {
        if (count_++ >= kMaxProblems) return;
        std::ostringstream line;
        (line << ... << parts);
        text_ += line.str() + "\n";
    }
    std::string Text() const {
        if (count_ > kMaxProblems) return text_ + "... and " + std::to_string(count_ - kMaxProblems) + " more\n";
        return text_;
    }

private:
    int count_ = 0;
    std::string text_;
};

// %a writes the binary value without rounding, and widening a float to double is exact, so two
// finite floats give the same text only if they are the same value. Even 0 and -0 print
// differently.
std::string Hex(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(value));
    return buffer;
}
std::string Hex(Vec3 v) { return Hex(v.x) + "," + Hex(v.y) + "," + Hex(v.z); }

// Upper bound for a walk along one vertex's face list. A face has one node per corner, so even a
// list holding every node of the object stays within three times the face slots; a longer walk
// must be going round a cycle. The product is taken in 64 bits so that it cannot overflow an int.
int64_t MaxListWalk(const MeshObject& object) { return 3 * static_cast<int64_t>(object.faceSlots()) + 3; }

// Checks one present face; the slot must not be empty, since it is dereferenced at once. Corners
// come before neighbours because the edge comparison and its message rest on them, so a face with
// a bad corner gets no neighbour check.
void CheckFace(const MeshObject& object, const ObjectIndex& index, size_t slot, Problems& problems) {
    const Face& face = *object.faces[slot];
    if (face.index != static_cast<int32_t>(slot)) problems.Add("face ", slot, " has index ", face.index);
    bool cornersOk = true;
    for (int k = 0; k < 3; ++k) {
        if (index.Vertex(face.vertices[k]) < 0) {
            problems.Add("face ", slot, " corner ", k, " is not a present vertex");
            cornersOk = false;
        }
    }
    if (!cornersOk) return;
    for (int k = 0; k < 3; ++k) {
        // Neighbour k lies across the edge from corner k to corner (k + 1) % 3, so neighbour 2
        // belongs to the edge from corner 2 to corner 0. Null is accepted as an edge with no face
        // on the other side.
        const Face* across = face.neighbours[k];
        if (across == nullptr) continue;
        const int32_t acrossSlot = index.Face(across);
        if (acrossSlot < 0) {
            problems.Add("face ", slot, " neighbour ", k, " is not a present face");
            continue;
        }
        const Vertex* a = face.vertices[k];
        const Vertex* b = face.vertices[(k + 1) % 3];
        bool back = false;
        for (int j = 0; j < 3; ++j) {
            const Vertex* c = across->vertices[j];
            const Vertex* d = across->vertices[(j + 1) % 3];
            // The link back must sit on the same edge, not just anywhere in the other face. For
            // corners (0, 1, 2) with neighbour 0 having corners (1, 0, 3), the shared edge is that
            // face's edge 0, so its neighbours[0] must be this face. Either direction of the edge
            // is accepted, so winding is not checked here. All three edges are tried, as two faces
            // may border each other along more than one.
            back |= across->neighbours[j] == &face && ((c == a && d == b) || (c == b && d == a));
        }
        if (!back)
            problems.Add("face ", slot, " neighbour ", k, " is face ", acrossSlot,
                         ", which does not border it back across the edge ", index.Vertex(a), "-", index.Vertex(b));
    }
}

// Compares the face list of one present vertex with expectedFaces, the slots of the faces that
// name the vertex as a corner. The walk reports entries that should not be there, and the loop
// after it reports those that are absent, so together they demand the same set, with each face
// once.
void CheckFaceList(const MeshObject& object, const ObjectIndex& index, size_t slot,
                   const std::set<int32_t>& expectedFaces, Problems& problems) {
    const Vertex& vertex = *object.vertices[slot];
    std::set<int32_t> listed;
    int64_t walked = 0;
    // Address of the link that led to the current node: first the vertex's own faceList, later the
    // next field of the node before. Each prevLink has to equal it. The loop header updates it
    // before node moves on, since it needs the node being left.
    const ArenaPointer<FaceNode>* pointedFrom = &vertex.faceList;
    for (const FaceNode* node = vertex.faceList; node != nullptr; pointedFrom = &node->next, node = node->next) {
        // Giving up here also skips the search for absent faces, because the list was not read to
        // a proper end.
        if (++walked > MaxListWalk(object)) {
            problems.Add("vertex ", slot, " face list is longer than possible (a cycle?)");
            return;
        }
        if (node->prevLink != pointedFrom)
            problems.Add("vertex ", slot, " face list node ", walked, " does not point back at what points at it");
        const int32_t faceSlot = index.Face(node->face());
        // The face has to be known before CornerOf and cornerNodes are used below, as both read
        // from it. The continue still advances to the next node.
        if (faceSlot < 0) {
            problems.Add("vertex ", slot, " face list names no present face");
            continue;
        }
        const int corner = node->face()->CornerOf(&vertex);
        // A face using the vertex is not enough: the node must be the very one the face keeps for
        // that corner. A list threaded through the node of another corner would name the right
        // face and still be wrong.
        if (corner < 0)
            problems.Add("vertex ", slot, " face list holds face ", faceSlot, ", which does not use it");
        else if (&node->face()->cornerNodes[corner] != node)
            problems.Add("vertex ", slot, " face list holds face ", faceSlot, " through the node of another corner");
        if (!listed.insert(faceSlot).second) problems.Add("vertex ", slot, " face list holds face ", faceSlot, " twice");
    }
    for (const int32_t faceSlot : expectedFaces)
        if (!listed.count(faceSlot))
            problems.Add("vertex ", slot, " face list lacks face ", faceSlot, ", which uses it");
}

} // namespace

std::string CheckMeshInvariants(const MeshObject& object) {
    const ObjectIndex index(object);
    Problems problems;
    int32_t presentVertices = 0, presentFaces = 0;
    // For each vertex slot, the faces that name it as a corner. This is gathered from the faces
    // alone and so is independent of the face lists it is later compared with. Every face must be
    // visited before the first list is checked, which is why the lists get a loop of their own.
    std::vector<std::set<int32_t>> facesUsing(object.vertices.size());
    for (size_t v = 0; v < object.vertices.size(); ++v) {
        if (!object.vertices[v]) continue;
        ++presentVertices;
        if (object.vertices[v]->index != static_cast<int32_t>(v))
            problems.Add("vertex ", v, " has index ", object.vertices[v]->index);
    }
    for (size_t f = 0; f < object.faces.size(); ++f) {
        if (!object.faces[f]) continue;
        ++presentFaces;
        CheckFace(object, index, f, problems);
        for (const Vertex* corner : object.faces[f]->vertices) {
            const int32_t v = index.Vertex(corner);
            // Corners that are no present vertex were already reported by CheckFace and have no
            // entry to go into. A face naming the same vertex at two corners is entered once, as
            // the container is a set.
            if (v >= 0) facesUsing[size_t(v)].insert(static_cast<int32_t>(f));
        }
    }
    for (size_t v = 0; v < object.vertices.size(); ++v)
        if (object.vertices[v]) CheckFaceList(object, index, v, facesUsing[v], problems);
    if (object.activeVertices != presentVertices)
        problems.Add("activeVertices is ", object.activeVertices, " but ", presentVertices, " slots are present");
    if (object.activeFaces != presentFaces)
        problems.Add("activeFaces is ", object.activeFaces, " but ", presentFaces, " slots are present");
    return problems.Text();
}

// Differences in slot counts are reported first, and the loops then run only over the slots both
// sides have, so a mesh of the wrong size still gets its common part compared.
std::string DescribeDifference(const MeshObject& object, const FixtureMesh& expected, float tolerance) {
    const ObjectIndex index(object);
    Problems problems;
    if (object.vertices.size() != expected.vertices.size())
        problems.Add("vertexSlots ", object.vertices.size(), " != ", expected.vertices.size());
    if (object.faces.size() != expected.faces.size())
        problems.Add("faceSlots ", object.faces.size(), " != ", expected.faces.size());
    if ((object.hasTexCoords != 0) != expected.hasTexCoords) problems.Add("hasTexCoords differs");
    if (object.activeVertices != expected.activeVertices())
        problems.Add("activeVertices ", object.activeVertices, " != ", expected.activeVertices());
    if (object.activeFaces != expected.activeFaces())
        problems.Add("activeFaces ", object.activeFaces, " != ", expected.activeFaces());

    // The tolerance is inclusive, so 0 asks for equal values. A NaN on either side makes the
    // comparison false and is reported as a difference.
    auto near = [&](float a, float b) { return std::fabs(a - b) <= tolerance; };
    for (size_t v = 0; v < std::min(object.vertices.size(), expected.vertices.size()); ++v) {
        const Vertex* vertex = object.vertices[v];
        const auto& want = expected.vertices[v];
        if ((vertex != nullptr) != want.has_value()) {
            problems.Add("vertex slot ", v, vertex ? " is present, expected empty" : " is empty, expected present");
            continue;
        }
        // Past the presence check both sides agree, so an empty slot here is empty in the fixture
        // too and want holds a value below this line.
        if (!vertex) continue;
        const Vec3 p = vertex->position, q = want->position;
        if (!near(p.x, q.x) || !near(p.y, q.y) || !near(p.z, q.z))
            problems.Add("vertex ", v, " at (", p.x, ", ", p.y, ", ", p.z, "), expected (", q.x, ", ", q.y, ", ", q.z, ")");
        const float* const uv = object.texCoordAt(v);
        if (expected.hasTexCoords && (!near(uv[0], want->u) || !near(uv[1], want->v)))
            problems.Add("vertex ", v, " uv (", uv[0], ", ", uv[1], "), expected (", want->u, ", ", want->v, ")");
    }
    for (size_t f = 0; f < std::min(object.faces.size(), expected.faces.size()); ++f) {
        const Face* face = object.faces[f];
        const auto& want = expected.faces[f];
        if ((face != nullptr) != want.has_value()) {
            problems.Add("face slot ", f, face ? " is present, expected empty" : " is empty, expected present");
            continue;
        }
        if (!face) continue;
        for (int k = 0; k < 3; ++k) {
            // Pointers are compared as slot numbers, with -1 for null and -2 for an unknown
            // element. A fixture made by SnapshotMesh from a broken mesh holds the same codes and
            // therefore still matches that mesh.
            if (index.Vertex(face->vertices[k]) != want->corners[k])
                problems.Add("face ", f, " corner ", k, " is ", index.Vertex(face->vertices[k]), ", expected ",
                             want->corners[k]);
            if (index.Face(face->neighbours[k]) != want->neighbours[k])
                problems.Add("face ", f, " neighbour ", k, " is ", index.Face(face->neighbours[k]), ", expected ",
                             want->neighbours[k]);
        }
        const FaceSlotMark& mark = object.faces.mark(f);
        if (mark.group != want->group) problems.Add("face ", f, " group ", mark.group, ", expected ", want->group);
        if (mark.material != want->material)
            problems.Add("face ", f, " material ", mark.material, ", expected ", want->material);
    }
    if (object.groups.size() != expected.groups.size())
        problems.Add("groupCount ", object.groups.size(), " != ", expected.groups.size());
    // Of the group fields only these are compared. SnapshotMesh also copies splitCount and
    // appliedIndex, but a difference in those two is not reported here; DescribeCounters prints
    // them.
    for (size_t g = 0; g < std::min(object.groups.size(), expected.groups.size()); ++g) {
        const SplitGroup& have = object.groups[g];
        const FixtureGroup& want = expected.groups[g];
        if (have.anchorFace != want.anchorFace)
            problems.Add("group ", g, " anchorFace ", have.anchorFace, ", expected ", want.anchorFace);
        if (have.faceCount != want.faceCount)
            problems.Add("group ", g, " faceCount ", have.faceCount, ", expected ", want.faceCount);
        if (have.vertexCount != want.vertexCount)
            problems.Add("group ", g, " vertexCount ", have.vertexCount, ", expected ", want.vertexCount);
        if (have.reserved[0] != want.reserved[0] || have.reserved[1] != want.reserved[1])
            problems.Add("group ", g, " reserved values differ");
    }
    return problems.Text();
}

// Copies slot by slot, turning corner and neighbour pointers into slot numbers. The split records
// themselves are not copied, only the fields of their groups.
FixtureMesh SnapshotMesh(const MeshObject& object) {
    const ObjectIndex index(object);
    FixtureMesh mesh;
    mesh.name = object.name;
    mesh.hasTexCoords = object.hasTexCoords != 0;
    for (const auto& vertex : object.vertices) {
        if (!vertex) {
            // An empty slot takes an empty entry instead of being left out. Without it, later
            // elements would move down and the corner and neighbour numbers would name the wrong
            // ones.
            mesh.vertices.emplace_back();
            continue;
        }
        FixtureVertex copy;
        copy.position = vertex->position;
        copy.u = object.texCoordOf(*vertex)[0];
        copy.v = object.texCoordOf(*vertex)[1];
        mesh.vertices.emplace_back(copy);
    }
    for (const auto& face : object.faces) {
        if (!face) {
            mesh.faces.emplace_back();
            continue;
        }
        FixtureFace copy;
        for (int k = 0; k < 3; ++k) {
            copy.corners[k] = index.Vertex(face->vertices[k]);
            copy.neighbours[k] = index.Face(face->neighbours[k]);
        }
        copy.group = object.faceMark(*face).group;
        copy.material = object.faceMark(*face).material;
        mesh.faces.emplace_back(copy);
    }
    for (const SplitGroup& group : object.groups) {
        FixtureGroup copy;
        copy.anchorFace = group.anchorFace;
        copy.splitCount = group.splitCount;
        copy.appliedIndex = group.appliedIndex;
        copy.reserved[0] = group.reserved[0];
        copy.reserved[1] = group.reserved[1];
        copy.faceCount = group.faceCount;
        copy.vertexCount = group.vertexCount;
        mesh.groups.push_back(copy);
    }
    return mesh;
}

// A split pointer prints as -1 when null and as -2 when it is a record of none of the object's
// groups. DumpMeshState includes this text near its top, so a change in any counter also shows up
// in the full dump.
std::string DescribeCounters(const MeshObject& object) {
    const ObjectIndex index(object);
    std::ostringstream out;
    out << "activeVertices " << object.activeVertices << " activeFaces " << object.activeFaces << " appliedSplits "
        << object.appliedSplits << " splitTotal " << object.splitTotal << "\n";
    for (size_t g = 0; g < object.groups.size(); ++g) {
        const SplitGroup& group = object.groups[g];
        out << "group " << g << ": anchor " << group.anchorFace << " splitCount " << group.splitCount
            << " appliedIndex " << group.appliedIndex << " reserved " << group.reserved[0] << "," << group.reserved[1]
            << " faceCount " << group.faceCount << " vertexCount " << group.vertexCount << " first "
            << index.Record(group.firstSplit) << " current " << index.Record(group.currentSplit) << " records "
            << group.records.size() << "\n";
    }
    return out.str();
}

// Writes one line for each present vertex, present face and split record after the counters. Empty
// slots get no line, but each line begins with its slot number, so an element that appears,
// vanishes or changes slot alters the text.
std::string DumpMeshState(const MeshObject& object) {
    const ObjectIndex index(object);
    std::ostringstream out;
    out << "name " << object.name << " hasTexCoords " << object.hasTexCoords << " slots " << object.vertices.size()
        << "/" << object.faces.size() << "\n"
        << DescribeCounters(object);
    for (size_t v = 0; v < object.vertices.size(); ++v) {
        const Vertex* vertex = object.vertices[v];
        if (!vertex) continue;
        out << "v" << v << " index " << vertex->index << " p " << Hex(vertex->position) << " n " << Hex(vertex->normal)
            << " uv " << Hex(object.texCoordAt(v)[0]) << "," << Hex(object.texCoordAt(v)[1])
            << " faces";
        int64_t walked = 0;
        // Faces are printed in list order, so a mere reordering counts as a change;
        // WithSortedFaceLists removes that sensitivity. The bound lets the dump come to an end on
        // a list that runs in a circle.
        for (const FaceNode* node = vertex->faceList; node != nullptr && walked < MaxListWalk(object);
             node = node->next, ++walked)
            out << " " << index.Face(node->face());
        out << "\n";
    }
    for (size_t f = 0; f < object.faces.size(); ++f) {
        const Face* face = object.faces[f];
        if (!face) continue;
        out << "f" << f << " index " << face->index << " corners " << index.Vertex(face->vertices[0]) << ","
            << index.Vertex(face->vertices[1]) << "," << index.Vertex(face->vertices[2]) << " neighbours "
            << index.Face(face->neighbours[0]) << "," << index.Face(face->neighbours[1]) << ","
            << index.Face(face->neighbours[2]) << " n " << Hex(face->normal) << " material "
            << object.faces.mark(f).material << " group " << object.faces.mark(f).group << "\n";
    }
    for (size_t g = 0; g < object.groups.size(); ++g) {
        for (size_t r = 0; r < object.groups[g].records.size(); ++r) {
            const VertexSplit& s = *object.groups[g].records[r];
            // The int() around the corner values makes them print as numbers even if their type is
            // character-sized, which a stream would otherwise write as a character.
            out << "g" << g << " record " << r << ": n " << s.movedFaceCount << " materials " << s.leftMaterial << ","
                << s.rightMaterial << " corners " << int(s.leftCorner) << "," << int(s.rightCorner) << " priority "
                << Hex(s.priority) << " delta " << Hex(s.delta) << " duv " << Hex(s.deltaTexCoord[0]) << ","
                << Hex(s.deltaTexCoord[1]) << " slots " << s.splitVertex << "," << s.newVertex << "," << s.leftVertex
                << "," << s.rightVertex << "," << s.leftFace << "," << s.rightFace << " outer " << s.leftOuter[0]
                << "," << s.leftOuter[1] << "," << s.rightOuter[0] << "," << s.rightOuter[1] << " moved";
            for (const int32_t m : s.movedFaces) out << " " << m;
            // The chain links print as record positions, so on a group whose records are chained
            // in storage order, record 1 shows next 2 and prev 0, with -1 at the open ends.
            out << " next " << index.Record(s.next) << " prev " << index.Record(s.prev) << "\n";
        }
    }
    return out.str();
}

// Works on the text alone and relies on the layout DumpMeshState writes: vertex lines are the ones
// that start with 'v', and the face list is the last thing on them. All other lines pass through
// as they are.
std::string WithSortedFaceLists(const std::string& dump) {
    std::istringstream in(dump);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" faces");
        if (line.rfind('v', 0) == 0 && at != std::string::npos) {
            // The 6 is the length of " faces", so the rest of the line holds only the slot
            // numbers.
            std::istringstream faces(line.substr(at + 6));
            std::vector<std::string> slots{std::istream_iterator<std::string>(faces), {}};
            // The slots are sorted as strings, so "9 10 2" becomes "10 2 9". This is enough for
            // comparing, as long as both texts have gone through this function. Repeated slots are
            // kept, so a face listed twice still shows.
            std::sort(slots.begin(), slots.end());
            line.resize(at + 6);
            for (const std::string& slot : slots) line += " " + slot;
        }
        out << line << "\n";
    }
    return out.str();
}

} // namespace vistrel::testing
