#pragma once
// Opening a file or model in the window without freezing it: a model to convert is
// converted on a worker thread while the window stays live.

#include "app/ModelInput.h"

#include <atomic>
#include <string>
#include <thread>

namespace vistrel {
class VistrelWidget;
}

namespace vistrel::app {

// For the window: opens `location` in the viewer at once, or, for a model to convert,
// once a worker thread has converted it; the window stays live meanwhile and its status
// bar shows the progress (and an error, if it comes to that). Destroying it stops a
// conversion still running.
class ModelOpener {
public:
    ModelOpener(VistrelWidget& viewer, const std::string& location, const BaseSize& size);
    ~ModelOpener();
    ModelOpener(const ModelOpener&) = delete;
    ModelOpener& operator=(const ModelOpener&) = delete;

private:
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

} // namespace vistrel::app
