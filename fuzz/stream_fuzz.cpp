// Feeds arbitrary bytes to the model download in random piece sizes, as a network would,
// and checks after the stream that every mesh still satisfies its invariants.
//
// The first byte seeds the piece sizes, and its lowest bit chooses between pieces of up
// to 300 bytes and pieces of up to 64 KiB (which bring runs of records large enough to
// be applied on several threads); the rest is the stream.

#include "control/VistrelCtrl.h"
#include "refine/NormalRefresh.h"
#include "support/MeshChecks.h"
#include "support/ScriptedHost.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::minstd_rand random(data[0]);
    const std::span<const uint8_t> stream(data + 1, size - 1);

    vistrel::testing::ScriptedHost host;
    vistrel::CVistrelCtrl control(host);
    control.setFilename("fuzz.3dp");
    size_t offset = 0;
    while (offset < stream.size() && host.download(0).sink != nullptr && !host.download(0).stopped) {
        const size_t largest = (data[0] & 1) != 0 ? 65536 : 300;
        const size_t piece = std::min<size_t>(1 + random() % largest, stream.size() - offset);
        host.Deliver(0, stream.subspan(offset, piece));
        offset += piece;
    }
    host.Finish(0);
    host.Pump();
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
