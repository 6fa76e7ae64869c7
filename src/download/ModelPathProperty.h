#pragma once
// CModelPathProperty watches the download of a .3dp file: it checks the signature, waits
// until the whole base scene has arrived, hands it to the owner's ReadScene, and from
// then on applies every vertex-split record as soon as its last byte is in, redrawing
// once per notification. Bad input ends the stream with one report saying where.

#include "download/CacheStream.h"
#include "download/SplitLookahead.h"
#include "download/StreamReport.h"
#include "format3dp/ChunkReader.h"
#include "host/DownloadSink.h"
#include "refine/ParallelSplits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {

class DownloadOwner;

enum class StreamState : int32_t { Idle = 0, AwaitSignature = 1, AwaitBaseScene = 2, Refining = 3 };

class CModelPathProperty final : public DownloadSink {
public:
    CModelPathProperty(DownloadOwner& owner, uint64_t generation);
    ~CModelPathProperty() override;

    void OnStopBinding(int32_t result, const std::string& errorText) override;
    // False once the stream has ended (refused) or every announced split has arrived.
    bool WantsMoreData() const override;

    StreamState streamState() const { return streamState_; }
    uint64_t generation() const { return generation_; }
    int64_t requiredLength() const { return requiredLength_; }
    // The file's size as its outer chunk states it; 0 until its first 6 bytes are in.
    uint32_t announcedLength() const { return announcedLength_; }
    bool stopped() const { return stopped_; }

protected:
    void OnDataAvailable(uint64_t size, uint32_t flags) override;

private:
    void CheckSignature();
    void ReadBaseScene();
    void ReceiveRecordsOrEnd();
    void ReceiveRecords();
    void PopulateSlotColumns();
    void ReceiveRecordsTogether();
    bool ReceiveOneRecord(); // false: wait for more data, or the stream has ended
    void EndStream(const StreamReport& report);
    void ReportCutShort() const;
    bool RefinementComplete() const;

    DownloadOwner& owner_;
    const uint64_t generation_;
    StreamState streamState_ = StreamState::Idle;
    int64_t requiredLength_ = 0; // bytes needed before the base scene is read: H + 16
    CacheStream cacheStream_;
    std::unique_ptr<CChunkReader> chunkReader;
    SplitLookahead lookahead_;
    ParallelSplitReceiver splitReceiver_;
    // The whole records at the cursor, for splitReceiver_.
    RotatingList<FramedSplit> framed_{ParallelSplitReceiver::kMaxRun};
    int64_t recordsReceived_ = 0;
    int64_t announcedSplits_ = 0; // the split total the file states after its base scene
    uint32_t announcedLength_ = 0;
    bool stopped_ = false;
    bool slotColumnsPopulated_ = false;
};

} // namespace vistrel
