#pragma once
// The seam between the control and the platform it lives on: messages posted to the
// control, repaint requests, events, timers, downloads and error reports. The Qt host
// serves users; a scripted host serves tests.

#include "host/DownloadSink.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vistrel {

// The control's private messages (the platform's WM_USER range).
inline constexpr uint32_t kMessageModelStopped = 0x400;      // the model download stopped
inline constexpr uint32_t kMessageStartTextureChain = 0x401; // the base scene has been read
inline constexpr uint32_t kMessageAdvanceTextureChain = 0x402;
inline constexpr uint32_t kMessageTextureStopped = 0x403;
// A texture download that the Materials dialog started (not part of the chain) stopped.
inline constexpr uint32_t kMessageMapTextureStopped = 0x404;

// A posted message carries the generation of the download that posted it, so that a
// message from an abandoned download (the file name changed since) can be dropped.
struct PostedMessage {
    uint32_t id = 0;
    uint64_t generation = 0;
};

enum class ControlEvent { StaticDownloadEnd = 1, DownloadEnd = 2 };

enum class MessageIcon { Information, Warning, Question };

// What every transfer is held to, so that no server can make a download wait or grow for
// ever.
struct DownloadLimits {
    // Connecting, waiting for the answer and every wait for the next byte end the
    // transfer with an error after this long.
    int timeoutSeconds = 30;
    // The most bytes a download keeps in memory at once (the base scene of a model, the
    // whole file of a texture); what needs more is refused with a message.
    uint64_t maxKeptBytes = uint64_t{1} << 30;
};

// What the host calls back into: the control.
class HostClient {
public:
    virtual ~HostClient() = default;
    virtual void OnMessage(const PostedMessage& message) = 0;
    virtual void OnTimer(int timerId) = 0;
};

// A running transfer. Destroying it cancels the transfer: no callback reaches the sink
// afterwards.
class DownloadHandle {
public:
    virtual ~DownloadHandle() = default;
};

class Host {
public:
    virtual ~Host() = default;

    // The client that receives posted messages and timer ticks.
    virtual void attach(HostClient* client) = 0;

    // Starts an asynchronous download of a path or URL (relative names resolve against
    // the container's base). Returns at once; notifications arrive later from the event
    // loop, never from inside this call. A name that cannot be opened still gets a handle
    // and ends later with OnStopBinding and a non-zero result.
    virtual std::unique_ptr<DownloadHandle> openDownload(const std::string& path, DownloadSink& sink) = 0;
    virtual DownloadLimits downloadLimits() const { return {}; }
    // The absolute path on this machine that a location names, resolved as openDownload
    // resolves it (a plain path against the container's base, or a file: URL); nullopt
    // for a location on a server.
    virtual std::optional<std::string> localPathOf(const std::string& location) const {
        (void)location;
        return std::nullopt;
    }

    // Queues a message for the client, handled after the current handler returns, in
    // posting order.
    virtual void post(const PostedMessage& message) = 0;

    virtual void invalidate() = 0;            // a repaint follows later, without erasing
    virtual void fire(ControlEvent event) = 0;
    virtual void setModified() = 0;           // the persistent state is dirty

    virtual void startTimer(int timerId, int intervalMs) = 0;
    virtual void killTimer(int timerId) = 0;
    virtual uint32_t tickCount() = 0;         // a monotonic millisecond clock

    // While captured, mouse moves and releases keep coming to the control even outside it.
    virtual void setCapture(bool captured) = 0;
    // A short line for the status bar (what a click picked, ...).
    virtual void showStatus(const std::string& text) = 0;

    // A refused file or record: what was wrong and where (file, byte offset, record).
    virtual void reportError(const std::string& text) = 0;

    // Dialogs the control's methods open. A test host answers them itself.
    virtual void showMessage(const std::string& text, MessageIcon icon) = 0;
    // A save dialog; `filter` is a string-table filter text ("Description|*.ext|...||").
    // nullopt when the user cancels.
    virtual std::optional<std::string> askSaveFileName(const std::string& filter,
                                                       const std::string& defaultExtension) = 0;
    virtual void showAbout() = 0;
    // The RayTrace dialog over the control's scene, run modally: returns once the user has
    // closed it. A host without a window has none.
    virtual void runRaytraceDialog() {}
};

} // namespace vistrel
