/*
 * Tests the two halves of ordering splits for streaming: giving each collapse a depth, and sorting
 * the splits by it. The fixture makes real collapses on a torus, each on the mesh the previous
 * ones left, so the order of calls in its test matters. The StreamOrder tests use hand-made splits
 * and depths in collapse order instead; the function returns collapse indices and raises
 * priorities in place.
 */
#include "authoring/StreamOrder.h"

#include "ProceduralMeshes.h"
#include "authoring/CollapseStep.h"

#include <gtest/gtest.h>

#include <vector>

namespace vistrel {
namespace {

constexpr int kRings = 20, kSegments = 20;

// Must match TorusMesh's numbering without texture coordinates: ring 5, segment 6 is 5 * 20 + 6 =
// 106.
int32_t TorusVertex(int ring, int segment) { return ring * kSegments + segment; }

// Collapses edges of a torus one after the other and gives each one's depth.
class TorusCollapses : public ::testing::Test {
protected:
    void SetUp() override {
        AuthoringReport error;
        ASSERT_TRUE(BuildCollapseMesh(testing::TorusMesh(kRings, kSegments, false), mesh_, error));
        materials_.assign(static_cast<size_t>(mesh_.faceCount()), 0);
        depths_ = std::make_unique<CollapseDepths>(mesh_.vertexCount(), mesh_.faceCount());
    }

    int32_t CollapseAndRecord(int32_t kept, int32_t removed) {
        CollapseCandidate candidate;
        LegalityScratch scratch;
        EXPECT_TRUE(CheckCollapse(mesh_, kept, removed, candidate, scratch)) << kept << " <- " << removed;
        // Record gets the mesh as it is before the collapse, so it comes ahead of CollapseEdge.
        const int32_t depth = depths_->Record(mesh_, candidate);
        CollapseEdge(mesh_, candidate, materials_);
        return depth;
    }

    CollapseMesh mesh_;
    std::vector<uint16_t> materials_;
    std::unique_ptr<CollapseDepths> depths_;
};

TEST_F(TorusCollapses, DistantCollapsesShareALevelAndNeighboursGoDeeper) {
    EXPECT_EQ(CollapseAndRecord(TorusVertex(5, 5), TorusVertex(5, 6)), 1);
    EXPECT_EQ(CollapseAndRecord(TorusVertex(15, 15), TorusVertex(15, 16)), 1) << "far away";
    EXPECT_EQ(CollapseAndRecord(TorusVertex(5, 9), TorusVertex(5, 10)), 1) << "three edges away";
    // Its faces around ring 6 are faces of the first collapse's fan.
    EXPECT_EQ(CollapseAndRecord(TorusVertex(6, 5), TorusVertex(7, 5)), 2) << "next to the first";
    // Resting on the first collapse alone would give 2; the 3 comes from the collapse beside it,
    // which is already at level 2.
    EXPECT_EQ(CollapseAndRecord(TorusVertex(5, 5), TorusVertex(5, 4)), 3) << "the first's vertex again";
    EXPECT_EQ(CollapseAndRecord(TorusVertex(15, 18), TorusVertex(15, 19)), 1) << "sharing only a ring vertex with the second";
}

VertexSplit SplitOf(int32_t splitVertex, float priority) {
    VertexSplit split;
    split.splitVertex = splitVertex;
    split.priority = priority;
    return split;
}

TEST(StreamOrder, DeepestLevelFirstEachInSplitVertexOrder) {
    // In collapse order: depth and split vertex.
    struct Case { int32_t depth; int32_t splitVertex; };
    const std::vector<Case> collapses = {{1, 40}, {1, 10}, {2, 30}, {1, 20}, {3, 50}, {2, 5}, {1, 60}};
    std::vector<VertexSplit> splits;
    std::vector<int32_t> depths;
    for (const Case& c : collapses) {
        splits.push_back(SplitOf(c.splitVertex, 1.0f));
        depths.push_back(c.depth);
    }
    // A deeper collapse was made on top of shallower ones, so its split has to come before theirs.
    const std::vector<int32_t> order = StreamOrder(splits, depths);

    const std::vector<int32_t> expectedOrder = {4, 5, 2, 1, 3, 0, 6}; // depth 3, 2 (5, 30), 1 (10, 20, 40, 60)
    EXPECT_EQ(order, expectedOrder);
}

TEST(StreamOrder, EachLevelTakesTheHighestPriorityFromItToTheEnd) {
    // From the deepest level on, the highest priorities still to come are max(3, 4, 0.5) = 4,
    // max(4, 0.5) = 4 and 0.5, so they never rise along the stream, as CheckPriorities demands.
    std::vector<VertexSplit> splits = {SplitOf(1, 0.5f), SplitOf(2, 0.25f), SplitOf(3, 4.0f), SplitOf(4, 3.0f)};
    const std::vector<int32_t> depths = {1, 1, 2, 3};
    const std::vector<int32_t> order = StreamOrder(splits, depths);
    ASSERT_EQ(order, (std::vector<int32_t>{3, 2, 0, 1}));
    EXPECT_EQ(splits[3].priority, 4.0f); // level 3 takes level 2's higher priority
    EXPECT_EQ(splits[2].priority, 4.0f);
    EXPECT_EQ(splits[0].priority, 0.5f); // level 1 keeps its own highest
    EXPECT_EQ(splits[1].priority, 0.5f);
}

} // namespace
} // namespace vistrel
