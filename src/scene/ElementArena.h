#pragma once
// One address range, reserved once per process, that holds the storage of every mesh's
// vertices and faces. Inside it an element's address fits in 32 bits (its distance
// from the start in units of 4 bytes), so a face names its corners, its neighbours and
// its face-list links with 4 bytes each instead of 8 and fits in one cache line. A
// large mesh is mostly faces, and a split touches a dozen of them scattered over the
// mesh: halving a face halves both the memory a stream fills and the cache lines a
// split waits for.
//
// The range is only reserved address space; memory is committed block by block as
// slot arrays ask for it, and given back when they free it.

#include <cstddef>
#include <cstdint>

namespace vistrel {

namespace element_arena {

// Reserved bytes: 2^32 units of 4 bytes.
inline constexpr uint64_t kReservedBytes = uint64_t{1} << 34;
inline constexpr unsigned kUnitShift = 2;

// The start of the reserved range; null until the first Allocate.
inline char* base = nullptr;

// Uninitialised storage of `bytes` (a power of two of at least 64), aligned to its size
// up to 2 MiB. Throws std::bad_alloc for another size, or when the range or memory runs
// out. Safe to call from any thread.
void* Allocate(size_t bytes);
// Storage from Allocate, with the size it was asked for; null does nothing.
void Free(void* storage, size_t bytes);
// True when `address` lies in storage handed out by Allocate (for checks in tests).
bool Contains(const void* address);

// From now on Allocate throws std::bad_alloc once the blocks handed out would come to
// more than `bytes`; the reserved range is the limit otherwise. Lets a process bound
// what its meshes take, and tests see what running out of memory does.
void LimitTo(uint64_t bytes);
void RemoveLimit();
// The bytes of the blocks handed out and not freed.
uint64_t BytesInUse();

} // namespace element_arena

// A pointer to an object in the element arena (or null), stored in 4 bytes. It converts
// to and from a plain pointer, so code reads as with one: `face->vertices[k]->position`,
// `face->neighbours[k] == other`, `for (Vertex* corner : face->vertices)`. The object
// must be in the arena and 4-byte aligned; debug builds check that it is.
template <class T>
class ArenaPointer {
public:
    ArenaPointer() = default;
    ArenaPointer(std::nullptr_t) {}
    ArenaPointer(T* pointer) : units_(Encode(pointer)) {}

    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    T* get() const {
        return units_ == 0 ? nullptr
                           : reinterpret_cast<T*>(element_arena::base + (uint64_t{units_} << element_arena::kUnitShift));
    }

    // The stored form, equal for equal pointers: comparing two of them needs no decoding.
    uint32_t units() const { return units_; }
    static uint32_t Encode(const T* pointer) {
        if (pointer == nullptr) return 0;
        const uint64_t offset = static_cast<uint64_t>(reinterpret_cast<const char*>(pointer) - element_arena::base);
#ifndef NDEBUG
        CheckEncodable(pointer, offset);
#endif
        return static_cast<uint32_t>(offset >> element_arena::kUnitShift);
    }

private:
#ifndef NDEBUG
    static void CheckEncodable(const T* pointer, uint64_t offset);
#endif
    uint32_t units_ = 0; // 0 = null: the arena's first unit is never handed out
};

namespace element_arena {
// Ends the process with a message: `pointer` cannot be stored as an ArenaPointer.
[[noreturn]] void FailEncoding(const void* pointer);
} // namespace element_arena

#ifndef NDEBUG
template <class T>
void ArenaPointer<T>::CheckEncodable(const T* pointer, uint64_t offset) {
    if (!element_arena::Contains(pointer) || offset % (uint64_t{1} << element_arena::kUnitShift) != 0)
        element_arena::FailEncoding(pointer);
}
#endif

} // namespace vistrel
