/*
 * Checks the arena that mesh elements live in and the 4-byte ArenaPointer that refers to them.
 * Blocks are first allocated, probed and freed directly; then a MeshObject's slot arrays supply
 * the elements for pointer fields to store. Free takes the block's size along with its address, so
 * the caller has to keep both.
 */
#include "scene/ElementArena.h"
#include "scene/Mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace vistrel {
namespace {

bool AlignedTo(const void* address, size_t alignment) { return reinterpret_cast<uintptr_t>(address) % alignment == 0; }

TEST(ElementArena, BlocksAreAlignedToTheirSizeUpToAHugePageAndReusedOnceFreed) {
    for (const size_t bytes : {size_t{64}, size_t{1024}, size_t{4096}, size_t{1} << 20, size_t{2} << 20, size_t{8} << 20}) {
        void* block = element_arena::Allocate(bytes);
        // The alignment follows the size up to 2 MiB: a 1 MiB block starts on a 1 MiB boundary, an
        // 8 MiB block is only required to start on a 2 MiB one.
        EXPECT_TRUE(AlignedTo(block, std::min(bytes, size_t{2} << 20))) << bytes;
        EXPECT_TRUE(element_arena::Contains(block)) << bytes;
        EXPECT_TRUE(element_arena::Contains(static_cast<char*>(block) + bytes - 1)) << bytes;
        static_cast<char*>(block)[bytes - 1] = 1; // committed memory
        element_arena::Free(block, bytes);
        // This allocates the block again, hence the second Free below.
        EXPECT_EQ(element_arena::Allocate(bytes), block) << "a freed block of the same size comes back first";
        element_arena::Free(block, bytes);
    }
    int onTheStack = 0;
    EXPECT_FALSE(element_arena::Contains(&onTheStack));
}

TEST(ElementArena, RefusesSizesThatAreNotAPowerOfTwo) {
    EXPECT_THROW(element_arena::Allocate(96), std::bad_alloc);
    // 32 is a power of two and is refused as well; 64 is the smallest size allocated in the test
    // above.
    EXPECT_THROW(element_arena::Allocate(32), std::bad_alloc);
}

// Elements point at each other in 4 bytes and read back the same pointers; null stays null.
TEST(ArenaPointer, StoresElementsOfSlotArraysAndNull) {
    MeshObject object;
    Vertex& vertex = object.vertices.Append();
    Face& face = object.faces.Append();
    // Just corner 1 and neighbour slot 2 are filled, so the searches below have one right answer
    // each and corner 0 still reads as null.
    face.vertices[1] = &vertex;
    face.neighbours[2] = &face;
    EXPECT_EQ(sizeof(face.vertices[1]), 4u);
    EXPECT_EQ(face.vertices[1], &vertex);
    EXPECT_EQ(face.neighbours[2].get(), &face);
    EXPECT_EQ(face.vertices[0], nullptr);
    EXPECT_NE(face.vertices[1].units(), 0u);
    EXPECT_EQ(face.CornerOf(&vertex), 1);
    EXPECT_EQ(face.NeighbourSlotOf(&face), 2);
}

#ifndef NDEBUG
TEST(ArenaPointerDeathTest, DebugBuildsRefuseAnObjectOutsideTheArena) {
    Vertex outside;
    ArenaPointer<Vertex> pointer;
    // The assignment itself triggers the check. It runs in a child process, so this test survives
    // the abort.
    EXPECT_DEATH(pointer = &outside, "not an element of the element arena");
}
#endif

} // namespace
} // namespace vistrel
