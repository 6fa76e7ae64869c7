#include "scene/Mesh.h"
#include "scene/SlotArray.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <new>
#include <vector>

namespace vistrel {
namespace {

// Pointers handed out stay valid while the array grows, block after block, and only
// the slots created read as present.
TEST(SlotArray, ElementsKeepTheirAddressWhileTheArrayGrows) {
    SlotArray<Face> faces;
    std::vector<Face*> created;
    for (int slot = 0; slot < 5000; ++slot) {
        if (slot % 3 == 0) {
            Face& face = faces.Append();
            face.index = slot;
            created.push_back(&face);
        } else {
            faces.resize(faces.size() + 1); // an empty slot
        }
    }
    ASSERT_EQ(faces.size(), 5000u);
    size_t next = 0;
    for (size_t slot = 0; slot < faces.size(); ++slot) {
        if (slot % 3 != 0) {
            EXPECT_EQ(faces[slot], nullptr) << slot;
            continue;
        }
        ASSERT_EQ(faces[slot], created[next++]) << slot;
        EXPECT_EQ(faces[slot]->index, static_cast<int32_t>(slot));
    }
    int present = 0;
    for (const Face* face : faces) present += face != nullptr;
    EXPECT_EQ(present, 1667);
}

// A face's material and group live in its slot's mark: a slot filled again (a split
// applied after its undo) starts from material 0 and group 0.
TEST(SlotArray, AFaceSlotsMarkStartsFreshWithEveryCreate) {
    SlotArray<Face> faces;
    faces.resize(3);
    faces.Create(1);
    faces.mark(1).material = 4;
    faces.mark(1).group = 9;
    EXPECT_TRUE(faces.present(1));
    faces.Remove(1);
    EXPECT_FALSE(faces.present(1));
    EXPECT_EQ(faces[1], nullptr);
    faces.Create(1);
    EXPECT_EQ(faces.mark(1).material, 0);
    EXPECT_EQ(faces.mark(1).group, 0);
    EXPECT_FALSE(faces.present(0)) << "a neighbouring slot is untouched";
}

TEST(SlotArray, RemoveEmptiesACreateStartsFreshAndShrinkingDropsTheTail) {
    SlotArray<Vertex> vertices;
    vertices.resize(100000); // sized up front, as the reader does
    Vertex& first = vertices.Create(99999);
    first.index = 7;
    vertices.mark(99999).normalMarks = 3;
    vertices.Remove(99999);
    EXPECT_EQ(vertices[99999], nullptr);
    Vertex& again = vertices.Create(99999);
    EXPECT_EQ(again.index, 0);
    EXPECT_EQ(vertices.mark(99999).normalMarks, 0);
    EXPECT_EQ(again.faceList, nullptr);

    vertices.PreferHugePages(); // a hint for the memory; the elements stay as they are
    EXPECT_EQ(vertices[99999]->faceList, nullptr);
    vertices.Create(10);
    vertices.resize(50);
    EXPECT_EQ(vertices.size(), 50u);
    EXPECT_NE(vertices[10], nullptr);
    vertices.resize(100000);
    EXPECT_EQ(vertices[99999], nullptr) << "a slot dropped by shrinking comes back empty";

    SlotArray<Vertex> moved = std::move(vertices);
    EXPECT_EQ(vertices.size(), 0u);
    EXPECT_NE(moved[10], nullptr);
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

// The kernel's overcommit mode; 1 grants any mapping, so nothing runs out there.
[[maybe_unused]] int OvercommitMode() { // unused under the sanitizers
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    int value = 0;
    return mode >> value ? value : 0;
}

// Growing to more slots than memory can hold fails before anything changes, so the
// array stays whole. With as many slots as the machine has bytes of memory, the
// presence column alone can be had, but the face marks (4 bytes a slot) cannot: a
// resize that took them one after another would leave more presence entries than
// marks.
TEST(SlotArray, ResizeThatRunsOutOfMemoryLeavesTheArrayAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process on an allocation this large";
#else
    if (OvercommitMode() == 1) GTEST_SKIP() << "the kernel grants every mapping";
    const size_t memoryBytes = static_cast<size_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    SlotArray<Face> faces;
    faces.resize(40);
    faces.Create(39).index = 39;
    EXPECT_THROW(faces.resize(memoryBytes), std::bad_alloc);
    ASSERT_EQ(faces.size(), 40u);
    ASSERT_NE(faces[39], nullptr);
    EXPECT_EQ(faces[39]->index, 39);
    faces.Create(0).index = 0; // every slot's mark and storage are still there
    faces.mark(0).group = 3;
    EXPECT_EQ(faces.mark(0).group, 3);
#endif
}

// Passing over the present elements finds exactly the slots a slot-by-slot scan finds,
// whichever of the eight bytes a word the present ones sit in, and however the array
// ends: with none, with every slot, a few scattered over long empty stretches, and
// only in blocks after several that were never used.
TEST(SlotArray, PresentElementsAreThoseASlotBySlotScanFinds) {
    const struct {
        const char* what;
        size_t size;
        std::vector<size_t> present;
    } cases[] = {
        {"empty array", 0, {}},
        {"no element", 37, {}},
        {"every slot", 19, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"first and last", 1000, {0, 999}},
        {"each byte of a word", 80, {8, 17, 26, 35, 44, 53, 62, 71}},
        {"a tail shorter than a word", 21, {3, 16, 20}},
        {"far apart", 100000, {7, 4096, 65535, 99993}},
        {"only in late blocks", 300000, {199999, 262144, 299999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlotArray<Vertex> vertices;
        vertices.resize(c.size);
        for (const size_t slot : c.present) vertices.Create(slot).index = static_cast<int32_t>(slot);
        std::vector<size_t> found;
        for (const Vertex* vertex : vertices.presentElements()) found.push_back(static_cast<size_t>(vertex->index));
        EXPECT_EQ(found, c.present);
        EXPECT_EQ(vertices.NextPresent(c.size), c.size);
        if (!c.present.empty()) {
            EXPECT_EQ(vertices.NextPresent(c.present.back() + 1), c.size);
        }
    }
}

} // namespace
} // namespace vistrel
