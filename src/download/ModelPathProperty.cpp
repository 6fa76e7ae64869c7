#include "download/ModelPathProperty.h"

#include "download/DownloadOwner.h"
#include "format3dp/SceneParser.h"
#include "format3dp/Wire3dp.h"
#include "host/Host.h"
#include "refine/Refinement.h"
#include "scene/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <vector>

namespace vistrel {

CModelPathProperty::CModelPathProperty(DownloadOwner& owner, uint64_t generation)
    : owner_(owner), generation_(generation), cacheStream_(cache()) {}

CModelPathProperty::~CModelPathProperty() = default;

void CModelPathProperty::OnDataAvailable(uint64_t, uint32_t flags) {
    if (stopped_) return;
    if (flags & BSCF_FIRSTDATANOTIFICATION) streamState_ = StreamState::AwaitSignature;
    if (streamState_ == StreamState::AwaitSignature) CheckSignature();
    if (streamState_ == StreamState::AwaitBaseScene) {
        ReadBaseScene();
        // The records that came with the base wait for the next notification, so the
        // base is on screen first: the first splits also take the slot arrays' first
        // pages, which can cost a noticeable part of a second. The end of the transfer
        // applies them when no notification follows.
        if (!(flags & BSCF_LASTDATANOTIFICATION)) return;
    }
    if (streamState_ == StreamState::Refining && chunkReader) ReceiveRecordsOrEnd();
}

// The signature is checked as soon as 6 bytes are in; the scene chunk's length H sits at
// bytes 8 to 11 and is read only once those have arrived.
void CModelPathProperty::CheckSignature() {
    ByteCache& bytes = cache();
    if (bytes.GetLength() < kSceneChunkOffset) return;
    const uint8_t* data = bytes.bytes().data();
    if (ReadLittle16(data) != k3dpSignature) {
        EndStream({StreamProblem::NotA3dpFile, {}});
        return;
    }
    announcedLength_ = ReadLittle32(data + 2); // the outer chunk's length
    if (bytes.GetLength() < kSceneHeaderEnd) return;
    const int32_t sceneLength = static_cast<int32_t>(ReadLittle32(data + kSceneLengthOffset));
    if (sceneLength < kMinSceneChunkLength) {
        EndStream({StreamProblem::SceneLengthTooSmall, {std::to_string(sceneLength)}});
        return;
    }
    requiredLength_ = int64_t{sceneLength} + kSplitTotalBytes;
    const uint64_t mostKept = owner_.host().downloadLimits().maxKeptBytes;
    if (static_cast<uint64_t>(requiredLength_) > mostKept) {
        EndStream({StreamProblem::BaseSceneTooLarge, {std::to_string(requiredLength_), std::to_string(mostKept)}});
        return;
    }
    bytes.Reserve(static_cast<uint64_t>(requiredLength_)); // the base scene is read only once it is all in
    bytes.Seek(kSceneChunkOffset, SeekOrigin::Begin); // file offset 6, the scene chunk's header
    chunkReader.reset();
    streamState_ = StreamState::AwaitBaseScene;
}

void CModelPathProperty::ReadBaseScene() {
    ByteCache& bytes = cache();
    if (bytes.GetLength() < static_cast<uint64_t>(requiredLength_)) return;
    bytes.Seek(kSceneChunkOffset, SeekOrigin::Begin);
    chunkReader = std::make_unique<CChunkReader>(cacheStream_);
    if (!owner_.ReadScene(*chunkReader)) {
        chunkReader.reset();
        streamState_ = StreamState::Idle;
        stopped_ = true; // the owner has reported why
        return;
    }
    // The split-stream chunk's header (its type and length are not used) and the total.
    uint8_t splitHeader[10];
    bytes.Read(splitHeader, sizeof splitHeader); // present: H + 16 bytes have arrived
    owner_.scene().totalSplits = static_cast<int32_t>(ReadLittle32(splitHeader + 6));
    announcedSplits_ = std::max<int64_t>(owner_.scene().totalSplits, 0);
    // The splits fill the rest of every slot array, in scattered order.
    for (const auto& object : owner_.scene().objects) {
        object->vertices.PreferHugePages();
        object->faces.PreferHugePages();
    }
    owner_.InvalidateControl();
    owner_.SetModifiedFlag();
    RequestShowNow(); // the first picture should not wait for the splits already here
    streamState_ = StreamState::Refining;
}

// Every step of receiving records either completes or, when memory runs out, leaves the
// scene as it was before that step (ReceiveSplit, ParallelSplitReceiver::Receive, the
// slot columns); so running out of memory here ends the stream with a report and the
// user keeps, drawn, every record applied until then.
void CModelPathProperty::ReceiveRecordsOrEnd() {
    try {
        ReceiveRecords();
    } catch (const std::bad_alloc&) {
        EndStream({StreamProblem::SplitOutOfMemory,
                   {std::to_string(cache().GetPosition()), std::to_string(recordsReceived_)}});
        owner_.InvalidateControl();
    }
}

void CModelPathProperty::ReceiveRecords() {
    if (!slotColumnsPopulated_) PopulateSlotColumns();
    ReceiveRecordsTogether();
    while (ReceiveOneRecord()) {
    }
    // The records read are applied and kept with their groups; their bytes are not needed.
    cache().DropBeforeCursor();
    // One redraw per notification, after every record complete in it has been applied.
    owner_.InvalidateControl();
    owner_.SetModifiedFlag();
}

// The splits fill the rest of every slot array in scattered order, on several threads at
// once: the arrays' presence and mark columns get their memory before the first split
// instead of page by page as the splits first touch them (ZeroedColumn::Populate). Not
// while the base is read: the first picture does not wait for it.
void CModelPathProperty::PopulateSlotColumns() {
    slotColumnsPopulated_ = true;
    splitReceiver_.PopulateSlotColumns(owner_.scene());
}

// The whole records at the cursor go to the parallel receiver, a run at a time, until it
// leaves one to the one-at-a-time path below (which then applies or refuses it) or
// none is left. Framing stops where ReceiveOneRecord would report a problem.
void CModelPathProperty::ReceiveRecordsTogether() {
    ByteCache& bytes = cache();
    Scene& scene = owner_.scene();
    framed_.Allocate();
    for (;;) {
        framed_.clear();
        const std::span<const uint8_t> following = bytes.BytesFrom(bytes.GetPosition());
        size_t at = 0;
        const int64_t stillAnnounced = announcedSplits_ - recordsReceived_;
        while (framed_.size() < ParallelSplitReceiver::kMaxRun && static_cast<int64_t>(framed_.size()) < stillAnnounced) {
            const FramedRecord record = FrameRecordAt(scene, following.subspan(at));
            if (!record.whole()) break; // ReceiveOneRecord waits for the rest or reports it
            framed_.push_back({record.head.objectIndex, record.head.groupIndex, record.head.movedFaceCount,
                               record.payload});
            at += record.size();
        }
        const size_t received = splitReceiver_.Receive(scene, framed_.span());
        if (received == 0) return;
        // The cursor goes to the end of the last record received, which lies in `following`.
        const std::span<const uint8_t> last = framed_[received - 1].payload;
        bytes.Seek(static_cast<int64_t>(last.data() + last.size() - following.data()), SeekOrigin::Current);
        recordsReceived_ += static_cast<int64_t>(received);
        if (received < framed_.size()) return;
    }
}

bool CModelPathProperty::ReceiveOneRecord() {
    if (RefinementComplete()) return false; // what follows the announced records is not read
    ByteCache& bytes = cache();
    const uint64_t recordOffset = bytes.GetPosition();
    Scene& scene = owner_.scene();
    // The payload is handed to the refinement where it lies in the cache, without a copy.
    const FramedRecord record = FrameRecordAt(scene, bytes.BytesFrom(recordOffset));
    if (record.framing == RecordFraming::Cut) return false; // read whole next time
    const auto [objectIndex, groupIndex, movedFaceCount] = record.head;

    // The report texts are made only when a record is refused: formatting them for
    // every record would cost more than checking it.
    auto report = [&](StreamProblem problem, std::initializer_list<std::string> details) {
        std::vector<std::string> texts{std::to_string(recordOffset), std::to_string(recordsReceived_)};
        texts.insert(texts.end(), details);
        EndStream({problem, std::move(texts)});
    };
    if (record.framing == RecordFraming::NoSuchObject) {
        report(StreamProblem::SplitObjectOutOfRange, {std::to_string(objectIndex), std::to_string(scene.objectCount())});
        return false;
    }
    if (record.framing == RecordFraming::TooManyMovedFaces) {
        report(StreamProblem::SplitCountTooLarge, {std::to_string(movedFaceCount)});
        return false;
    }
    const std::span<const uint8_t> payload = record.payload;
    bytes.Seek(static_cast<int64_t>(record.size()), SeekOrigin::Current);
    lookahead_.RecordRead(scene, bytes.GetPosition(), bytes.BytesFrom(bytes.GetPosition()));
    Diagnostic refusal;
    try {
        if (!ReceiveSplit(scene, objectIndex, groupIndex, movedFaceCount, payload, &refusal)) {
            refusal.offset = recordOffset;
            refusal.record = RecordOf(RecordKind::SplitRecord, recordsReceived_);
            EndStream(StreamReport{StreamProblem::SplitRefused, {}, std::nullopt, MapNameProblem::None, refusal});
            return false;
        }
    } catch (const std::bad_alloc&) {
        // The scene is as it was before this record; what came before it stays applied.
        report(StreamProblem::SplitOutOfMemory, {});
        return false;
    }
    ++recordsReceived_;
    return true;
}

// Ends the stream for good: whatever else arrives is ignored. The meshes keep every
// record applied so far.
void CModelPathProperty::EndStream(const StreamReport& report) {
    streamState_ = StreamState::Idle;
    stopped_ = true;
    chunkReader.reset();
    owner_.ReportProblem(report);
}

bool CModelPathProperty::RefinementComplete() const {
    return streamState_ == StreamState::Refining && recordsReceived_ >= announcedSplits_;
}

bool CModelPathProperty::WantsMoreData() const { return !stopped_ && !RefinementComplete(); }

void CModelPathProperty::ReportCutShort() const {
    const ByteCache& bytes = cache();
    const std::string received = std::to_string(bytes.GetLength());
    switch (streamState_) {
    case StreamState::Idle:
        break;
    case StreamState::AwaitSignature:
        owner_.ReportProblem({StreamProblem::EndedInHeader, {received}});
        break;
    case StreamState::AwaitBaseScene:
        owner_.ReportProblem({StreamProblem::EndedInBaseScene, {received, std::to_string(requiredLength_)}});
        break;
    case StreamState::Refining:
        if (RefinementComplete()) break; // bytes after the announced records are not part of the scene
        if (bytes.GetPosition() < bytes.GetLength())
            owner_.ReportProblem({StreamProblem::EndedInRecord,
                                  {std::to_string(recordsReceived_), std::to_string(bytes.GetPosition()),
                                   std::to_string(bytes.GetLength() - bytes.GetPosition())}});
        else // cut between two records: the loss would otherwise go unnoticed
            owner_.ReportProblem({StreamProblem::EndedBeforeLastSplit,
                                  {std::to_string(recordsReceived_), std::to_string(announcedSplits_)}});
        break;
    }
}

void CModelPathProperty::OnStopBinding(int32_t result, const std::string& errorText) {
    // Records left for a notification that never came are applied before the end.
    if (!stopped_ && streamState_ == StreamState::Refining && chunkReader) ReceiveRecordsOrEnd();
    if (result != 0) owner_.ReportProblem({StreamProblem::DownloadFailed, {errorText}});
    // A failed transfer with nothing received needs no second line.
    if (!stopped_ && (result == 0 || cache().GetLength() > 0)) ReportCutShort();
    streamState_ = StreamState::Idle;
    stopped_ = true;
    chunkReader.reset();
    owner_.PostOwnMessage(kMessageModelStopped, generation_);
}

} // namespace vistrel
