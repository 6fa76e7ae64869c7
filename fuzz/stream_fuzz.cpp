// Feeds arbitrary bytes to the model download in random piece sizes, as a network would,
// then the same way to every texture download the scene's maps start, and checks after
// the streams that every mesh still satisfies its invariants.
//
// Input layout: byte 0 seeds the piece sizes, and its lowest bit chooses between pieces of
// up to 300 bytes and pieces of up to 64 KiB (which bring runs of records large enough to
// be applied on several threads); bytes 1..4 are the model stream's length (little-endian,
// cut to what there is); then the model stream; the rest is the file every texture
// download receives.

#include "control/VistrelCtrl.h"
#include "refine/NormalRefresh.h"
#include "support/MeshChecks.h"
#include "support/ScriptedHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <span>

namespace {

constexpr size_t kHeaderBytes = 5;

// Hands `bytes` to download `index` in random pieces while it still takes them, then ends it.
void Stream(vistrel::testing::ScriptedHost& host, size_t index, std::span<const uint8_t> bytes,
            std::minstd_rand& random, size_t largestPiece) {
    size_t offset = 0;
    const auto live = [&] {
        const auto& download = host.download(index);
        return !download.stopped && !download.cancelled && !download.endedForSink;
    };
    while (offset < bytes.size() && live()) {
        const size_t piece = std::min<size_t>(1 + random() % largestPiece, bytes.size() - offset);
        host.Deliver(index, bytes.subspan(offset, piece));
        offset += piece;
    }
    host.Finish(index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    std::minstd_rand random(data[0]);
    const size_t largestPiece = (data[0] & 1) != 0 ? 65536 : 300;
    const uint32_t modelLength = uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16 |
                                 uint32_t{data[4]} << 24;
    const std::span<const uint8_t> rest(data + kHeaderBytes, size - kHeaderBytes);
    const std::span<const uint8_t> model = rest.first(std::min<size_t>(modelLength, rest.size()));
    const std::span<const uint8_t> texture = rest.subspan(model.size());

    vistrel::testing::ScriptedHost host;
    vistrel::CVistrelCtrl control(host);
    control.setFilename("scenes/fuzz.3dp");
    Stream(host, 0, model, random, largestPiece);
    host.Pump();
    // Each texture the chain starts gets the same bytes; the chain then moves on.
    for (size_t next = 1; next < host.downloadCount(); ++next) {
        Stream(host, next, texture, random, largestPiece);
        host.Pump();
    }
    vistrel::RefreshStaleNormals(control.scene()); // what the first paint does

    for (const auto& object : control.scene().objects) {
        const std::string problem = vistrel::testing::CheckMeshInvariants(*object);
        if (!problem.empty()) {
            std::fprintf(stderr, "mesh invariant broken: %s\n", problem.c_str());
            std::abort();
        }
    }
    return 0;
}
