#pragma once
// The receiving end of an asynchronous download. The host appends each arrival to the
// sink's cache and then calls OnDataAvailable; when the transfer ends it calls
// OnStopBinding once. All calls come on the user-interface thread.

#include "host/ByteCache.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace vistrel {

inline constexpr uint32_t BSCF_FIRSTDATANOTIFICATION = 1; // on the first notification
inline constexpr uint32_t BSCF_LASTDATANOTIFICATION = 4;  // no more data comes after this one

class DownloadSink {
public:
    virtual ~DownloadSink() = default;

    // What a host calls for each arrival: append, then notify. A successful transfer
    // ends with one call carrying BSCF_LASTDATANOTIFICATION (possibly with no bytes).
    void Deliver(std::span<const uint8_t> bytes, uint32_t flags) {
        cache_.Append(bytes);
        OnDataAvailable(bytes.size(), flags);
    }

    // result 0 = completed; anything else failed, with errorText saying why.
    virtual void OnStopBinding(int32_t result, const std::string& errorText) = 0;

    // False once the sink has all it will use (the file is complete, or it was refused):
    // the host then stops the transfer and ends it as completed, and no server can make
    // it receive or keep more.
    virtual bool WantsMoreData() const { return true; }

    ByteCache& cache() { return cache_; }
    const ByteCache& cache() const { return cache_; }

    // True once after an arrival that gave the user something new to see at once (the
    // base scene): a host that hands over many arrivals per turn of its event loop ends
    // the turn there, so the picture comes before the rest of the data.
    bool TakeShowNow() { return std::exchange(showNow_, false); }

protected:
    virtual void OnDataAvailable(uint64_t size, uint32_t flags) = 0;
    void RequestShowNow() { showNow_ = true; }

private:
    ByteCache cache_;
    bool showNow_ = false;
};

} // namespace vistrel
