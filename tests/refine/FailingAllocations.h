#pragma once
// Running out of memory on purpose, at a chosen allocation: the test binaries that link
// FailingAllocations.cpp have every operator new count down, and the allocation a
// FailOneAllocation names throws std::bad_alloc, whichever thread makes it. A test sweeps
// the count over every allocation an operation makes, and checks after each that the
// operation either did all it should or left everything as it was.

#include <cstdint>

namespace vistrel::testing {

class FailOneAllocation {
public:
    // The `nth` allocation from now on (1 = the next one) fails; the others succeed.
    explicit FailOneAllocation(uint64_t nth);
    ~FailOneAllocation(); // no allocation fails after the scope
    FailOneAllocation(const FailOneAllocation&) = delete;
    FailOneAllocation& operator=(const FailOneAllocation&) = delete;

    // True once the chosen allocation has failed.
    bool failed() const;
};

} // namespace vistrel::testing
