/*
 * Checks that Request gets a memory range backed by pages and that Withdraw stops this. Mapping
 * provides fresh memory and counts its resident pages. The pages arrive some time after Request
 * returns, so the tests poll up to a deadline, or sleep before they check that nothing more
 * arrives. Each range is withdrawn before its Mapping unmaps it.
 */
#include "scene/MemoryPopulation.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

#ifndef MADV_POPULATE_WRITE
// For system headers that lack the constant. A kernel without support rejects the call, which
// SystemCanPopulate notices.
#define MADV_POPULATE_WRITE 23
#endif

// A private anonymous mapping, without huge pages so residency is counted in small pages.
class Mapping {
public:
    explicit Mapping(size_t bytes) : bytes_(bytes) {
        void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null; it becomes null here so that
        // callers can test start().
        start_ = start == MAP_FAILED ? nullptr : static_cast<char*>(start);
        if (start_ != nullptr) madvise(start_, bytes_, MADV_NOHUGEPAGE);
    }
    ~Mapping() {
        if (start_ != nullptr) munmap(start_, bytes_);
    }
    char* start() const { return start_; }
    size_t bytes() const { return bytes_; }

    size_t ResidentPages() const {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // mincore writes one byte per page, a partly used last page included, hence the rounding
        // up: 4097 bytes need two entries with 4096-byte pages.
        std::vector<unsigned char> resident((bytes_ + page - 1) / page);
        if (mincore(start_, bytes_, resident.data()) != 0) return 0;
        size_t count = 0;
        // Only the lowest bit tells whether the page is resident; the others are reserved.
        for (const unsigned char r : resident) count += r & 1;
        return count;
    }

private:
    char* start_ = nullptr;
    size_t bytes_ = 0;
};

bool SystemCanPopulate() {
    Mapping probe(4096);
    return probe.start() != nullptr && madvise(probe.start(), 4096, MADV_POPULATE_WRITE) == 0;
}

TEST(MemoryPopulation, BacksWhatIsAskedForAndKeepsItsContents) {
    if (!SystemCanPopulate()) GTEST_SKIP() << "this kernel cannot populate memory ahead";
    Mapping mapping(size_t{8} << 20);
    ASSERT_NE(mapping.start(), nullptr);
    mapping.start()[0] = 42; // a page written already keeps what it holds
    memory_population::Request(mapping.start(), mapping.bytes());
    const size_t pages = mapping.bytes() / static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The deadline turns a request that is never served into a failed count instead of an endless
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mapping.ResidentPages() < pages && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(mapping.ResidentPages(), pages);
    EXPECT_EQ(mapping.start()[0], 42);
    EXPECT_EQ(mapping.start()[mapping.bytes() - 1], 0);
    memory_population::Withdraw(mapping.start(), mapping.bytes());
}

TEST(MemoryPopulation, NothingIsPopulatedOnceWithdrawn) {
    if (!SystemCanPopulate()) GTEST_SKIP() << "this kernel cannot populate memory ahead";
    // The large size makes it likely that Withdraw comes while the request is still being served.
    Mapping mapping(size_t{128} << 20);
    ASSERT_NE(mapping.start(), nullptr);
    memory_population::Request(mapping.start(), mapping.bytes());
    memory_population::Withdraw(mapping.start(), mapping.bytes());
    // Given back, as the element arena gives back a freed block: it must stay given back.
    madvise(mapping.start(), mapping.bytes(), MADV_DONTNEED);
    // Work continuing after Withdraw returned would bring pages back during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mapping.ResidentPages(), 0u);

    // Withdrawing part of a request leaves the rest asked for.
    memory_population::Request(mapping.start(), size_t{4} << 20);
    // Of the 4 MiB asked for, the first 2 MiB are withdrawn. The madvise call then drops pages
    // that arrived there earlier, which would otherwise add to the count.
    memory_population::Withdraw(mapping.start(), size_t{2} << 20);
    madvise(mapping.start(), size_t{2} << 20, MADV_DONTNEED);
    const size_t halfPages = (size_t{2} << 20) / static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mapping.ResidentPages() < halfPages && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Gives pages outside the second half time to show up; the loop above ends as soon as the
    // count is reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(mapping.ResidentPages(), halfPages) << "only the second half is backed";
    // The range may be wider than what was requested: 128 MiB here against 4 MiB.
    memory_population::Withdraw(mapping.start(), mapping.bytes());
}

} // namespace
} // namespace vistrel
