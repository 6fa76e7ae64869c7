// Every prefix of a valid file, and every byte of it changed, streamed through the model
// download: each must end cleanly (a scene, or a report), never crash or read outside a
// buffer (these tests run under the address and undefined-behaviour sanitizers), and
// every mesh the stream leaves must satisfy the mesh invariants.

#include "download/StreamFixture.h"

#include <set>

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

struct StreamOutcome {
    bool sceneRead = false;
    std::string brokenInvariant;
    size_t errors = 0;
};

StreamOutcome StreamBytes(const Bytes& bytes, size_t pieceSize) {
    ScriptedHost host;
    StreamOutcome outcome;
    {
        CVistrelCtrl control(host);
        control.setFilename("sweep.3dp");
        host.DeliverInPieces(0, bytes, {pieceSize});
        host.Finish(0);
        host.Pump();
        outcome.sceneRead = host.CountEvents(ControlEvent::StaticDownloadEnd) == 1;
        for (const auto& object : control.scene().objects) {
            const std::string problem = CheckMeshInvariants(*object);
            if (!problem.empty() && outcome.brokenInvariant.empty()) outcome.brokenInvariant = problem;
        }
    }
    outcome.errors = host.errors.size();
    return outcome;
}

// The file and the offsets where a stream may end without a report: after the base
// scene and after each whole record.
Bytes SmallValidFile(uint64_t* baseSceneEnd, std::set<uint64_t>* cleanEnds = nullptr) {
    File3dpScene scene = SceneOfKnownMesh(KnownOctahedron(true));
    scene.cameras.push_back(File3dpCamera{});
    scene.lights.push_back(File3dpLight{"spot", 1, {1, 1, 1}, {0, 0, 5}, {0, 0, 0}, 0.9f, 0.8f});
    File3dpLayout layout;
    Bytes file = Build3dpFile(scene, &layout);
    *baseSceneEnd = layout.sceneChunkLength + 16;
    if (cleanEnds) {
        cleanEnds->insert(*baseSceneEnd);
        for (size_t i = 0; i < scene.splits.size(); ++i) cleanEnds->insert(layout.at("split " + std::to_string(i)));
        cleanEnds->insert(file.size());
    }
    return file;
}

TEST(StreamSweep, EveryPrefixEndsCleanly) {
    uint64_t baseSceneEnd = 0;
    const Bytes file = SmallValidFile(&baseSceneEnd);
    for (size_t length = 0; length <= file.size(); ++length) {
        const Bytes prefix(file.begin(), file.begin() + static_cast<long>(length));
        const StreamOutcome outcome = StreamBytes(prefix, 1 + length % 17);
        EXPECT_EQ(outcome.sceneRead, length >= baseSceneEnd) << "prefix of " << length;
        EXPECT_EQ(outcome.brokenInvariant, "") << "prefix of " << length;
        // Only the whole file ends without a report; a stream cut anywhere else (inside
        // the header, the base scene or a record, or between two records) says how far it got.
        if (length == file.size()) {
            EXPECT_EQ(outcome.errors, 0u) << "prefix of " << length;
        } else if (length > 0) {
            EXPECT_GE(outcome.errors, 1u) << "prefix of " << length;
        }
    }
}

TEST(StreamSweep, EveryByteChangedEndsCleanly) {
    uint64_t baseSceneEnd = 0;
    const Bytes file = SmallValidFile(&baseSceneEnd);
    for (const uint8_t pattern : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}}) {
        for (size_t at = 0; at < file.size(); ++at) {
            Bytes changed = file;
            changed[at] = pattern == 0x80 ? static_cast<uint8_t>(changed[at] ^ 0x80) : pattern;
            const StreamOutcome outcome = StreamBytes(changed, 13);
            EXPECT_EQ(outcome.brokenInvariant, "") << "byte " << at << " set with pattern " << int(pattern);
            if (!outcome.sceneRead && changed != file) {
                EXPECT_GE(outcome.errors, 1u) << "byte " << at;
            }
        }
    }
}

} // namespace
} // namespace vistrel::testing
