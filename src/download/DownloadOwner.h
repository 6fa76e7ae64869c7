#pragma once
// What the downloads need from the control that owns them. The control implements it,
// so nothing here depends on the control itself.

#include "download/StreamReport.h"
#include "scene/Scene.h"

#include <cstdint>
#include <string>

namespace vistrel {

class CChunkReader;
class Host;

class DownloadOwner {
public:
    virtual ~DownloadOwner() = default;

    // Reads the base scene from a reader at file offset 6 and does the control's part
    // (properties, initial view, events). False when the scene was refused; the owner
    // has reported why.
    virtual bool ReadScene(CChunkReader& reader) = 0;

    virtual Scene& scene() = 0;
    virtual const std::string& filename() const = 0;
    virtual Host& host() = 0;

    // Posts a private message tagged with the generation of the download posting it.
    virtual void PostOwnMessage(uint32_t messageId, uint64_t generation) = 0;
    virtual void InvalidateControl() = 0;
    virtual void SetModifiedFlag() = 0;
    // A refused file, record or name, reported to the user with the file's name.
    virtual void ReportProblem(const StreamReport& report) = 0;

    // One of the end conditions of DownloadEnd has been met (the model download has
    // stopped, or the texture chain has ended).
    virtual void CountDownloadEnd() = 0;
};

} // namespace vistrel
