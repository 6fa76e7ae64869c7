#pragma once
// Zero-run packing of WLM detail coefficients. A packed stream is a sequence of runs, each
// opened by a control byte b read as signed:
//   b = -1 .. -128: 1 - b zero bytes (2 to 129), no data follows;
//   b =  0 .. 127:  b + 1 literal bytes (1 to 128) follow.

#include <cstdint>
#include <span>
#include <vector>

namespace vistrel {

enum class ZeroRunResult {
    Ok,
    Overflow,         // a run would write past the end of the output
    TruncatedLiteral, // a literal run needs more bytes than the packed stream holds
    ShortOutput,      // the packed stream ended before the output was full
};

// Expands `packed` into exactly out.size() bytes. Safe for untrusted input: never reads
// outside `packed` nor writes outside `out`; anything but Ok means the stream is malformed.
ZeroRunResult ExpandZeroRuns(std::span<const uint8_t> packed, std::span<uint8_t> out);

// Appends the packed form of `bytes` to `packed`: zero runs of 2 or more become run bytes,
// everything else literal runs. At most bytes.size() + ceil(bytes.size() / 128) bytes.
void PackZeroRuns(std::span<const uint8_t> bytes, std::vector<uint8_t>& packed);

} // namespace vistrel
