/*
 * Checks a progressive mesh without changing it and reports in text: an empty string is a pass, so
 * a test can compare the result with "" and show the differences when it fails. The depths from
 * SplitHistoryDepth set the tolerance of CompareWithInput, which expects all splits applied.
 * CheckAppliedRecord looks only at a group's current split and belongs right after that split is
 * applied, because later ones can change the faces around it. CheckPriorities and
 * SplitHistoryDepth read just the chains, so they work at any refinement state.
 */
#include "ProgressiveChecks.h"

#include "refine/Refinement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

namespace vistrel::testing {
namespace {

// Keeps the first ten lines and drops the rest, so a badly broken mesh doesn't flood the test
// output.
struct Lines {
    std::ostringstream out;
    int count = 0;
    void Add(const std::string& line) {
        if (count++ < 10) out << line << "\n";
    }
    std::string str() const { return out.str(); }
};

float LargestMagnitude(const ImportedMesh& input, bool texCoords) {
    float largest = 0;
    if (texCoords) {
        for (const auto& uv : input.texCoords) largest = std::max({largest, std::fabs(uv[0]), std::fabs(uv[1])});
    } else {
        for (const Vec3 p : input.positions) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return largest;
}

} // namespace

std::vector<int> SplitHistoryDepth(const MeshObject& object) {
    // Walk every chain from the base: a split's new vertex inherits the split vertex's
    // depth plus one, and the split vertex itself gains one.
    std::vector<int> depth(object.vertices.size(), 0);
    for (const SplitGroup& group : object.groups)
        for (const VertexSplit* r = group.firstSplit; r != nullptr; r = r->next) {
            // The new vertex must read the old depth before the split vertex gains one. If vertex
            // 0 splits into 4 and then into 5, the depths are 0:1 and 4:1 after the first split,
            // then 0:2 and 5:2, while 4 stays at 1.
            depth[r->newVertex] = depth[r->splitVertex] + 1;
            depth[r->splitVertex] += 1;
        }
    return depth;
}

std::string CompareWithInput(const MeshObject& object, const ImportedMesh& input, const std::vector<int>& depth) {
    Lines lines;
    // The loops below index the input by slot, so unequal counts end the comparison here.
    if (object.faceSlots() != static_cast<int32_t>(input.triangles.size()) ||
        object.vertexSlots() != static_cast<int32_t>(input.positions.size())) {
        lines.Add("slot counts differ from the input");
        return lines.str();
    }
    for (int32_t f = 0; f < object.faceSlots(); ++f) {
        const Face* face = object.faceAt(f);
        if (face == nullptr) {
            lines.Add("face " + std::to_string(f) + " missing");
            continue;
        }
        for (int k = 0; k < 3; ++k)
            if (face->vertices[k] == nullptr || face->vertices[k]->index != input.triangles[f][k])
                lines.Add("face " + std::to_string(f) + " corner " + std::to_string(k) + " differs");
    }
    const float positionScale = LargestMagnitude(input, false);
    const float texScale = input.hasTexCoords() ? LargestMagnitude(input, true) : 0.0f;
    for (int32_t v = 0; v < object.vertexSlots(); ++v) {
        const Vertex* vertex = object.vertexAt(v);
        if (vertex == nullptr) {
            lines.Add("vertex " + std::to_string(v) + " missing");
            continue;
        }
        // The tolerance grows with the splits the vertex went through: at depth 3 and a scale of 1
        // it is about 7.2e-7. At depth 0 it is zero, so an untouched vertex must match exactly.
        const float bound = 2.0f * depth[v] * FLT_EPSILON * positionScale;
        const Vec3 d = vertex->position - input.positions[v];
        const float error = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
        if (!(error <= bound))
            lines.Add("vertex " + std::to_string(v) + " is off by " + std::to_string(error) + " > " +
                      std::to_string(bound) + " (depth " + std::to_string(depth[v]) + ")");
        if (input.hasTexCoords()) {
            // Texture coordinates get their own scale, since the positions of a large model would
            // make the bound too loose.
            const float texBound = 2.0f * depth[v] * FLT_EPSILON * texScale;
            const float* const texCoord = object.texCoordOf(*vertex);
            const float du = std::fabs(texCoord[0] - input.texCoords[v][0]);
            const float dv = std::fabs(texCoord[1] - input.texCoords[v][1]);
            if (!(std::max(du, dv) <= texBound))
                lines.Add("vertex " + std::to_string(v) + " texture coordinate off by " + std::to_string(std::max(du, dv)));
        }
    }
    return lines.str();
}

std::string CheckAppliedRecord(const MeshObject& object, int32_t groupIndex) {
    Lines lines;
    const VertexSplit* r = object.groups[static_cast<size_t>(groupIndex)].currentSplit;
    if (r == nullptr) return "no current split";
    const std::string where = "record of split vertex " + std::to_string(r->splitVertex) + ": ";
    const Face* left = object.faceAt(r->leftFace);
    const Face* right = object.faceAt(r->rightFace);
    const Vertex* s = object.vertexAt(r->splitVertex);
    const Vertex* t = object.vertexAt(r->newVertex);
    if (left == nullptr || right == nullptr || s == nullptr || t == nullptr) return where + "element missing";
    // The split vertex may sit at any corner, so the others follow modulo 3: with c = 2 it is at
    // corner 2, the new vertex at 0 and the left one at 1.
    const int c = r->leftCorner, d = r->rightCorner;
    if (left->vertices[c] != s || left->vertices[(c + 1) % 3] != t || left->vertices[(c + 2) % 3]->index != r->leftVertex)
        lines.Add(where + "left face corners");
    if (right->vertices[d] != t || right->vertices[(d + 1) % 3] != s || right->vertices[(d + 2) % 3]->index != r->rightVertex)
        lines.Add(where + "right face corners");
    // neighbours[k] lies across the edge from corner k to corner k + 1. A missing neighbour fails,
    // so a split must have faces on all four outer edges.
    auto neighbourIs = [&](const Face* face, int k, int32_t slot) {
        return face->neighbours[k] != nullptr && face->neighbours[k]->index == slot;
    };
    if (!neighbourIs(left, (c + 1) % 3, r->leftOuter[0]) || !neighbourIs(left, (c + 2) % 3, r->leftOuter[1]))
        lines.Add(where + "left outer neighbours");
    if (!neighbourIs(right, (d + 1) % 3, r->rightOuter[0]) || !neighbourIs(right, (d + 2) % 3, r->rightOuter[1]))
        lines.Add(where + "right outer neighbours");
    if (left->neighbours[c] != right || right->neighbours[d] != left) lines.Add(where + "new faces not neighbours");
    auto moved = [&](int32_t slot) {
        return std::find(r->movedFaces.begin(), r->movedFaces.end(), slot) != r->movedFaces.end();
    };
    // leftOuter 0 and rightOuter 1 border edges that end in the new vertex, the other two border
    // edges that end in the split vertex.
    if (!moved(r->leftOuter[0]) || !moved(r->rightOuter[1])) lines.Add(where + "leftOuter 0 / rightOuter 1 not moved");
    if (moved(r->leftOuter[1]) || moved(r->rightOuter[0])) lines.Add(where + "leftOuter 1 / rightOuter 0 moved");
    const Face* outer0 = object.faceAt(r->leftOuter[0]);
    const FaceSlotMark& leftMark = object.faceMark(*left);
    const FaceSlotMark& rightMark = object.faceMark(*right);
    if (outer0 == nullptr || leftMark.group != object.faceMark(*outer0).group || rightMark.group != leftMark.group ||
        leftMark.group != groupIndex)
        lines.Add(where + "group of the new faces");
    if (leftMark.material != r->leftMaterial || rightMark.material != r->rightMaterial) lines.Add(where + "materials");
    // After the split only the two new faces may hold both ends of the new edge, so a moved face
    // must have swapped s for t.
    for (const int32_t m : r->movedFaces) {
        const Face* face = object.faceAt(m);
        if (face == nullptr || face->CornerOf(t) < 0 || face->CornerOf(s) >= 0) lines.Add(where + "moved face " + std::to_string(m));
    }
    if (r->movedFaceCount != r->movedFaces.size()) lines.Add(where + "moved-face count");
    return lines.str();
}

std::string CheckPriorities(const MeshObject& object) {
    Lines lines;
    for (size_t g = 0; g < object.groups.size(); ++g) {
        // Starts afresh for each group: infinity lets the first split have any positive priority,
        // and equal priorities in a row pass.
        float previous = INFINITY;
        int position = 0;
        for (const VertexSplit* r = object.groups[g].firstSplit; r != nullptr; r = r->next, ++position) {
            // The negated test also catches a NaN priority, which priority <= 0 would miss.
            if (!(r->priority > 0.0f)) lines.Add("group " + std::to_string(g) + " split " + std::to_string(position) + " priority not positive");
            if (r->priority > previous) lines.Add("group " + std::to_string(g) + " split " + std::to_string(position) + " priority rises");
            previous = r->priority;
        }
    }
    return lines.str();
}

} // namespace vistrel::testing
