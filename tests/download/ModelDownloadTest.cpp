// The model download over the scripted host: the state machine's thresholds, records cut
// by the network, one redraw per notification, and the end of the stream.

#include "download/StreamFixture.h"

#include "refine/Refinement.h"
#include "scene/ElementArena.h"

namespace vistrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Streams a file made from a known mesh into a control, and compares states, events and mesh after
// chosen numbers of bytes. The base scene comes first and the split records follow it; deliveries
// drive the download directly, while the stop and the texture chain wait for the message pump. The
// layout maps named parts to byte offsets, so tests can cut or patch the file at an exact place.
// Member order matters: building the file reads the mesh and fills the layout, so both must be
// initialised before it.
struct ModelDownload : StreamFixture {
    KnownSplitMesh known = KnownIcosphere();
    File3dpLayout layout;
    Bytes file = Build3dpFile(SceneOfKnownMesh(known), &layout);

    uint64_t BaseSceneEnd() const { return layout.sceneChunkLength + 16; } // H + 16
    // The range is half open, from `from` up to but not including `to`, and only views the file's
    // bytes, so it must not be used after the file is replaced.
    std::span<const uint8_t> Range(uint64_t from, uint64_t to) const {
        return std::span<const uint8_t>(file).subspan(from, to - from);
    }
};

TEST_F(ModelDownload, SignatureWaitsForSixBytesAndSceneForHPlus16) {
    Open();
    Deliver(Range(0, 5));
    EXPECT_EQ(download().streamState(), StreamState::AwaitSignature);
    Deliver(Range(5, 6)); // the signature is in; H (bytes 8..11) is not yet
    EXPECT_EQ(download().streamState(), StreamState::AwaitSignature);
    Deliver(Range(6, 12));
    EXPECT_EQ(download().streamState(), StreamState::AwaitBaseScene);
    EXPECT_EQ(download().requiredLength(), static_cast<int64_t>(BaseSceneEnd()));

    // One byte short of the needed length, nothing may show yet: no object and no event.
    Deliver(Range(12, BaseSceneEnd() - 1)); // H + 15 bytes
    EXPECT_EQ(control.scene().objectCount(), 0);
    EXPECT_TRUE(host.events.empty());

    Deliver(Range(BaseSceneEnd() - 1, BaseSceneEnd())); // H + 16
    EXPECT_EQ(download().streamState(), StreamState::Refining);
    // The event fires inside the delivery itself; no message has been pumped.
    EXPECT_EQ(host.events, std::vector<ControlEvent>{ControlEvent::StaticDownloadEnd});
    // One end is owed by the transfer and one by the texture chain.
    EXPECT_EQ(control.pendingDownloadEnds(), 2);
    // The total is what the file announces, not what has been applied: the object still equals the
    // base mesh exactly, with a tolerance of zero.
    EXPECT_EQ(control.scene().totalSplits, static_cast<int32_t>(known.splits.size()));
    EXPECT_EQ(DescribeDifference(object(0), known.base, 0.0f), "");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ModelDownload, WrongSignatureIgnoresTheStreamForGood) {
    // The right bytes are 2C 0A. The rows try them swapped, with only the second wrong, and both
    // zero, so neither a reversed comparison nor a check of the first byte alone would pass.
    for (const Bytes& signature : {Bytes{0x0A, 0x2C}, Bytes{0x2C, 0x0B}, Bytes{0, 0}}) {
        ScriptedHost otherHost;
        CVistrelCtrl otherControl(otherHost);
        otherControl.setFilename("bad.3dp");
        Bytes bad = file;
        bad[0] = signature[0];
        bad[1] = signature[1];
        // The first piece of six bytes is enough to refuse the file. All that follows must be
        // ignored without a second report, hence exactly one error below.
        otherHost.DeliverInPieces(0, bad, {6, 100});
        otherHost.Finish(0);
        otherHost.Pump();
        EXPECT_EQ(otherControl.scene().objectCount(), 0);
        EXPECT_TRUE(otherHost.events.empty());
        ASSERT_EQ(otherHost.errors.size(), 1u);
        EXPECT_NE(otherHost.errors[0].find("not a 3DP file"), std::string::npos) << otherHost.errors[0];
    }
}

TEST_F(ModelDownload, SceneLengthBelowTheHeaderIsRefused) {
    Open();
    Bytes bad = file;
    // The scene length H is stored at byte 8. With 56 there, the wait for H + 16 = 72 bytes would
    // be over almost at once, so the length itself has to be refused and the report names its
    // position.
    PatchI32(bad, 8, 56);
    Deliver(bad);
    FinishAndPump();
    EXPECT_EQ(control.scene().objectCount(), 0);
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("byte 8"), std::string::npos) << host.errors[0];
}

TEST_F(ModelDownload, RecordHeadCutSevenPlusThreeIsReadAgainWhole) {
    Open();
    const uint64_t first = layout.at("split 0");
    // A record's head is ten bytes: object index at 0, group index at 4 and moved-face count at 8.
    // Seven bytes end inside the group index, so they must stay unread until the rest has come;
    // taking the object index early would make the next read start in the wrong place.
    Deliver(Range(0, first + 7));
    EXPECT_EQ(AppliedSplits(), 0);
    Deliver(Range(first + 7, first + 10)); // head complete, payload not
    EXPECT_EQ(AppliedSplits(), 0);
    Deliver(Range(first + 10, layout.at("split 1")));
    EXPECT_EQ(AppliedSplits(), 1);
    EXPECT_EQ(CheckMeshInvariants(object(0)), "");
}

TEST_F(ModelDownload, RecordsCompleteInOneNotificationShareOneRedraw) {
    Open();
    Deliver(Range(0, layout.at("split 0")));
    // The count is taken after the base scene is in, so its own repaint is not mixed up with that
    // of the records.
    const int before = host.invalidations;
    Deliver(Range(layout.at("split 0"), layout.at("split 3") + 4)); // three whole records and a bit
    // The four bytes of the fourth record are too few to apply it, and they must not cause a
    // redraw either.
    EXPECT_EQ(AppliedSplits(), 3);
    EXPECT_EQ(host.invalidations, before + 1);
}

// The base is shown before any split: records that arrive with its last bytes wait for
// the next notification, or for the end of the transfer when none comes.
TEST_F(ModelDownload, RecordsArrivingWithTheBaseWaitForTheNextNotification) {
    Open();
    Deliver(Range(0, layout.at("split 3")));
    ASSERT_EQ(control.scene().objectCount(), 1);
    EXPECT_EQ(AppliedSplits(), 0);
    // These four bytes complete no record. Their arrival is what lets the three waiting ones be
    // applied.
    Deliver(Range(layout.at("split 3"), layout.at("split 3") + 4));
    EXPECT_EQ(AppliedSplits(), 3);

    ScriptedHost failingHost;
    CVistrelCtrl failingControl(failingHost);
    failingControl.setFilename("scene.3dp");
    failingHost.Deliver(0, Range(0, layout.at("split 3")));
    // No message is pumped after this, so the waiting records have to be applied while the failure
    // itself is being handled.
    failingHost.Fail(0, "connection reset");
    int64_t applied = 0;
    // The applied index is that of the last record applied in the group and -1 when there is none,
    // so adding one turns it into a count.
    for (const SplitGroup& group : failingControl.scene().objects.at(0)->groups) applied += group.appliedIndex + 1;
    EXPECT_EQ(applied, 3);
}

// Whatever the piece sizes, the stream ends with the full mesh.
TEST_F(ModelDownload, AnyPieceSizesGiveTheFullMesh) {
    // Single bytes cut every field, 7 and 3 cut a record's head, and the last entry sends the
    // whole file at once, in which case the records come with the base and are applied only at the
    // end of the transfer.
    const std::vector<std::vector<size_t>> pieceSizes = {{1}, {5, 1}, {7, 3}, {64}, {4096}, {file.size()}};
    for (const auto& sizes : pieceSizes) {
        ScriptedHost pieceHost;
        CVistrelCtrl pieceControl(pieceHost);
        pieceControl.setFilename("scene.3dp");
        pieceHost.DeliverInPieces(0, file, sizes);
        pieceHost.Finish(0);
        pieceHost.Pump();
        const MeshObject& mesh = *pieceControl.scene().objects.at(0);
        // The refined mesh is compared with a small tolerance, whereas a base mesh has to match
        // exactly.
        EXPECT_EQ(DescribeDifference(mesh, known.full, 1e-5f), "") << "pieces of " << sizes[0];
        EXPECT_EQ(CheckMeshInvariants(mesh), "");
        EXPECT_EQ(pieceHost.CountEvents(ControlEvent::DownloadEnd), 1);
        EXPECT_TRUE(pieceHost.errors.empty());
    }
}

TEST_F(ModelDownload, WideRecordsAboveTheNarrowLimit) {
    struct Case { int32_t vertexSlots, faceSlots; bool wide; };
    // Either count alone can make the records wide: 65535 slots still use narrow indices and 65536
    // do not. The second and third rows raise one count each, so that a check of only vertices or
    // only faces is noticed.
    for (const Case c : {Case{65535, 65535, false}, Case{65536, 200, true}, Case{100, 65536, true}}) {
        const KnownSplitMesh padded = PadSlots(KnownOctahedron(false), c.vertexSlots, c.faceSlots);
        const Bytes padFile = Build3dpFile(SceneOfKnownMesh(padded));
        ScriptedHost padHost;
        CVistrelCtrl padControl(padHost);
        padControl.setFilename("padded.3dp");
        padHost.DeliverInPieces(0, padFile, {65536});
        padHost.Finish(0);
        padHost.Pump();
        ASSERT_EQ(padControl.scene().objectCount(), 1) << c.vertexSlots << " " << c.faceSlots;
        const MeshObject& mesh = *padControl.scene().objects[0];
        EXPECT_EQ(mesh.usesWideIndices(), c.wide);
        EXPECT_EQ(DescribeDifference(mesh, padded.full, 1e-6f), "") << c.vertexSlots << " " << c.faceSlots;
        // The message is built only when the expectation fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(padHost.errors.empty()) << padHost.errors.front();
    }
}

// Once every announced split is in, the transfer is stopped: nothing a server sends after
// the scene is received or kept, and the download ends as completed.
TEST_F(ModelDownload, TheTransferStopsOnceEveryAnnouncedSplitIsIn) {
    for (const bool withRecords : {false, true}) {
        SCOPED_TRACE(withRecords ? "with records" : "a base scene alone");
        ScriptedHost freshHost;
        CVistrelCtrl fresh(freshHost);
        File3dpScene scene = SceneOfKnownMesh(known);
        if (!withRecords) {
            scene.splits.clear();
            scene.totalSplits = 0;
        }
        Bytes endless = Build3dpFile(scene);
        endless.resize(endless.size() + 100000, 0xEE); // a server that never stops sending
        fresh.setFilename("scene.3dp");
        freshHost.DeliverInPieces(0, endless, {4096});
        EXPECT_TRUE(freshHost.download(0).endedForSink);
        freshHost.Pump();
        EXPECT_EQ(freshHost.CountEvents(ControlEvent::DownloadEnd), 1);
        EXPECT_TRUE(freshHost.errors.empty()) << freshHost.errors[0];
        EXPECT_EQ(fresh.scene().totalSplits, static_cast<int32_t>(scene.splits.size()));
    }
}

// A base scene larger than a download may keep is refused at its header, before the
// bytes are gathered, with the limit and the way to raise it.
TEST_F(ModelDownload, ABaseSceneBeyondTheDownloadLimitIsRefusedAtItsHeader) {
    host.limits.maxKeptBytes = 100;
    Open();
    Deliver(Range(0, 12));
    EXPECT_TRUE(host.download(0).endedForSink);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("more than the 100 a download may keep"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("--max-download-mb"), std::string::npos) << host.errors[0];
    EXPECT_EQ(control.scene().objectCount(), 0);
}

TEST_F(ModelDownload, StreamCutShortKeepsWhatArrivedAndSaysSo) {
    Open();
    const uint64_t cut = layout.at("split 2") + 20; // inside the third record
    Deliver(Range(0, cut));
    FinishAndPump();
    EXPECT_EQ(AppliedSplits(), 2);
    EXPECT_EQ(control.scene().totalSplits, 2); // the number actually received
    // The object's own total is lowered together with the scene's, so both agree with the records
    // that are there.
    EXPECT_EQ(object(0).splitTotal, 2);
    EXPECT_EQ(CheckMeshInvariants(object(0)), "");
    ASSERT_EQ(host.errors.size(), 1u);
    // Records are numbered from zero, so the third one, which was cut, is reported as record 2.
    EXPECT_NE(host.errors[0].find("split record 2"), std::string::npos) << host.errors[0];
    // A short stream still ends normally for the host, because its base scene had been shown.
    EXPECT_EQ(host.CountEvents(ControlEvent::DownloadEnd), 1);
}

TEST_F(ModelDownload, StreamEndingBeforeTheBaseSceneFiresNothing) {
    Open();
    // The last missing byte decides: without a base scene the stop gives a report but no event,
    // not even the final one.
    Deliver(Range(0, BaseSceneEnd() - 1));
    FinishAndPump();
    EXPECT_EQ(control.scene().objectCount(), 0);
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("before the base scene was complete"), std::string::npos) << host.errors[0];
}

TEST_F(ModelDownload, FailedTransferIsReported) {
    Open();
    // The transfer fails before a single byte has come, and the host's own reason has to be passed
    // on in the report.
    host.Fail(0, "Connection refused");
    host.Pump();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Connection refused"), std::string::npos);
    EXPECT_EQ(control.modelDownload(), nullptr);
    EXPECT_TRUE(host.events.empty());
}

// A malformed record ends the refinement there: the records before it stay applied,
// the ones after it are ignored, the mesh stays consistent and the report says where.
TEST_F(ModelDownload, MalformedRecordEndsTheRefinementAtThatRecord) {
    // The offset counts from the start of the record, and the field is patched in two or four
    // bytes according to its width, so the neighbouring fields stay valid and only one thing is
    // wrong in each case.
    struct Case { const char* name; uint64_t fieldOffset; int bytes; int32_t value; const char* expected; };
    // Records 0, 1 and 2 come before this one, which is why each case expects three to be applied.
    const uint64_t record = layout.at("split 3");
    const std::vector<Case> cases = {
        {"object index", 0, 4, 5, "object index 5"},
        {"negative object index", 0, 4, -1, "object index -1"},
        {"moved-face count", 8, 2, 40000, "above 32767"},
        {"group index", 4, 4, 9, "group"},
        {"split vertex", 40, 2, 999, "split record"},
    };
    for (const Case& c : cases) {
        Bytes bad = file;
        if (c.bytes == 4) PatchI32(bad, record + c.fieldOffset, c.value);
        else PatchU16(bad, record + c.fieldOffset, static_cast<uint16_t>(c.value));
        ScriptedHost badHost;
        CVistrelCtrl badControl(badHost);
        badControl.setFilename("bad.3dp");
        // Small pieces spread the records over many notifications, so good records keep arriving
        // after the bad one and must be neither applied nor reported.
        badHost.DeliverInPieces(0, bad, {97});
        badHost.Finish(0);
        badHost.Pump();
        const MeshObject& mesh = *badControl.scene().objects.at(0);
        int32_t applied = 0;
        for (const SplitGroup& group : mesh.groups) applied += group.appliedIndex + 1;
        EXPECT_EQ(applied, 3) << c.name;
        EXPECT_EQ(CheckMeshInvariants(mesh), "") << c.name;
        ASSERT_EQ(badHost.errors.size(), 1u) << c.name;
        const std::string& error = badHost.errors[0];
        // The position given is the start of the record, not the field at fault, unlike the report
        // for a malformed base scene, which points at the field.
        EXPECT_NE(error.find("byte " + std::to_string(record)), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(badHost.CountEvents(ControlEvent::DownloadEnd), 1) << c.name;
    }
}

// Lets the element arena hand out nothing more than it has now, until the test ends.
struct NoMoreMeshMemory {
    // The limit equals what is in use at this moment, so the next request that needs more fails.
    // It applies to the arena and not to one control, so it affects every mesh built while this
    // object lives.
    NoMoreMeshMemory() { element_arena::LimitTo(element_arena::BytesInUse()); }
    // The destructor lifts the limit even when a failed ASSERT leaves the test early, so later
    // tests are not starved.
    ~NoMoreMeshMemory() { element_arena::RemoveLimit(); }
};

TEST_F(ModelDownload, RunningOutOfMemoryForTheBaseSceneShowsNothingAndSaysSo) {
    Open();
    {
        // The object needs a name: an unnamed one would be destroyed at the end of this line and
        // lift the limit before anything was delivered.
        const NoMoreMeshMemory limit;
        DeliverInPieces(file, {4096});
        FinishAndPump();
    }
    EXPECT_EQ(control.scene().objectCount(), 0);
    // The rest of the file keeps arriving after the failure, yet it is reported only once.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("not enough memory for the base scene"), std::string::npos) << host.errors[0];
}

// Split 0's new vertex lands in the second block of 65,536 vertex slots, which the base
// scene did not need: with no memory for it, the refinement ends at that record, with
// the base as it was.
TEST_F(ModelDownload, RunningOutOfMemoryForARecordEndsTheRefinementThereWithTheMeshIntact) {
    // With 70000 vertex slots, the first block holds slots 0 to 65535 and the second takes the
    // rest, from 65536 on.
    const KnownSplitMesh padded = PadSlots(KnownOctahedron(false), 70000, 200);
    File3dpLayout padLayout;
    const Bytes padFile = Build3dpFile(SceneOfKnownMesh(padded), &padLayout);
    const uint64_t baseEnd = padLayout.sceneChunkLength + 16;
    Open();
    // The base is delivered before the limit is set, so it has all the memory it needs and only
    // the record that follows can run out.
    Deliver(std::span<const uint8_t>(padFile).first(baseEnd));
    ASSERT_EQ(control.scene().objectCount(), 1);
    {
        const NoMoreMeshMemory limit;
        Deliver(std::span<const uint8_t>(padFile).subspan(baseEnd));
        FinishAndPump();
    }
    const MeshObject& mesh = object(0);
    EXPECT_EQ(AppliedSplits(), 0);
    // The tolerance of zero shows that the failed record changed nothing before it gave up.
    EXPECT_EQ(DescribeDifference(mesh, padded.base, 0.0f), "");
    EXPECT_EQ(CheckMeshInvariants(mesh), "");
    EXPECT_EQ(mesh.groups[0].records.size(), 0u) << "the record memory ran out for is not kept";
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("not enough memory for split record 0 at byte " +
                                  std::to_string(padLayout.at("split 0"))),
              std::string::npos)
        << host.errors[0];
}

} // namespace
} // namespace vistrel::testing
