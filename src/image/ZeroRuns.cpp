// Zero-run expansion and packing (see the header).

#include "image/ZeroRuns.h"

#include <algorithm>
#include <cstring>

namespace vistrel {

namespace {

// Runs are short (most a few bytes): far from the ends of the buffers they are moved in
// whole 16-byte chunks instead of by a library call each. The bytes a chunk writes past
// the run are rewritten by the runs that follow.
constexpr size_t kChunk = 16;
constexpr size_t kRoom = 144; // the longest run (129) rounded up to whole chunks

void ZeroChunks(uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; i += kChunk) std::memset(to + i, 0, kChunk);
}

void CopyChunks(uint8_t* to, const uint8_t* from, size_t count) {
    for (size_t i = 0; i < count; i += kChunk) std::memcpy(to + i, from + i, kChunk);
}

} // namespace

ZeroRunResult ExpandZeroRuns(std::span<const uint8_t> packed, std::span<uint8_t> out) {
    size_t in = 0, written = 0;
    while (in < packed.size()) {
        const int control = static_cast<int8_t>(packed[in++]);
        if (control < 0) {
            const size_t zeros = static_cast<size_t>(1 - control);
            if (zeros > out.size() - written) return ZeroRunResult::Overflow;
            if (out.size() - written >= kRoom)
                ZeroChunks(out.data() + written, zeros);
            else
                std::memset(out.data() + written, 0, zeros);
            written += zeros;
        } else {
            const size_t literals = static_cast<size_t>(control) + 1;
            if (literals > out.size() - written) return ZeroRunResult::Overflow;
            if (literals > packed.size() - in) return ZeroRunResult::TruncatedLiteral;
            if (out.size() - written >= kRoom && packed.size() - in >= kRoom)
                CopyChunks(out.data() + written, packed.data() + in, literals);
            else
                std::memcpy(out.data() + written, packed.data() + in, literals);
            written += literals;
            in += literals;
        }
    }
    return written == out.size() ? ZeroRunResult::Ok : ZeroRunResult::ShortOutput;
}

namespace {

size_t ZeroRunLength(std::span<const uint8_t> bytes, size_t from) {
    size_t end = from;
    while (end < bytes.size() && bytes[end] == 0) ++end;
    return end - from;
}

} // namespace

void PackZeroRuns(std::span<const uint8_t> bytes, std::vector<uint8_t>& packed) {
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t zeros = ZeroRunLength(bytes, i);
        if (zeros >= 2) {
            // Of 130 zeros, 129 go into this run and the last one opens a literal.
            const size_t run = std::min<size_t>(zeros, 129);
            packed.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(run))));
            i += run;
            continue;
        }
        // A literal run stops before the next pair of zeros, or at 128 bytes.
        size_t end = i;
        while (end < bytes.size() && end - i < 128 && ZeroRunLength(bytes, end) < 2) ++end;
        // `end` is past `i` here, since fewer than two zeros start at `i`; the count is 1 to 128
        // and the byte 0 to 127.
        packed.push_back(static_cast<uint8_t>(end - i - 1));
        packed.insert(packed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                      bytes.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
}

} // namespace vistrel
