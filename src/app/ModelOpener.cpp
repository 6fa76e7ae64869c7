/*
 * Opens a location in the viewer, at once or after converting it on a worker thread. The worker
 * never touches the widget itself: it queues progress, errors and the finished scene to the
 * widget's thread.
 */
#include "app/ModelOpener.h"

#include "app/ConversionMessages.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include "qt/VistrelWidget.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vistrel::app {

ModelOpener::ModelOpener(VistrelWidget& viewer, const std::string& location, const BaseSize& size) {
    if (!IsModelToConvert(location)) {
        viewer.setFilename(QString::fromStdString(location));
        return;
    }
    QPointer<VistrelWidget> target(&viewer);
    // Everything that touches the widget runs on its thread, queued from the worker.
    const auto onViewerThread = [target](std::function<void(VistrelWidget&)> work) {
        QMetaObject::invokeMethod(target.data(), [target, work = std::move(work)] {
            // The widget may be destroyed while the call waits in the queue, so the pointer is
            // tested again when it runs.
            if (target) work(*target);
        }, Qt::QueuedConnection);
    };
    worker_ = std::thread([this, onViewerThread, location, size] {
        // Starting at -1 lets 0 percent show; fractions 0.051 and 0.058 both give 5, and only the
        // first is queued.
        int shown = -1;
        const ProgressCallback progress = [&](double fraction) {
            const int percent = static_cast<int>(fraction * 100.0);
            if (percent == shown) return;
            shown = percent;
            onViewerThread([location, percent](VistrelWidget& widget) {
                widget.host().showStatus(
                    resources::FormatString(kStringConvertingProgress, {location, std::to_string(percent)}));
            });
        };
        // Shared, because the queued call still needs the result after this thread has finished.
        auto result = std::make_shared<ConversionResult>();
        std::string error;
        if (!ConvertForServing(location, size, progress, &cancel_, *result, error)) {
            if (!cancel_) onViewerThread([error](VistrelWidget& widget) { widget.host().reportError(error); });
            return;
        }
        PrintReports("vistrel", kStringConvertWarning, result->warnings, false);
        onViewerThread([location, result](VistrelWidget& widget) {
            // Served before setFilename, which requests this same location.
            ServeModel(location, *result, widget.host());
            widget.setFilename(QString::fromStdString(location));
        });
    });
}

ModelOpener::~ModelOpener() {
    // Set before joining, so the conversion can stop early; the join is needed because the worker
    // uses `cancel_`.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

} // namespace vistrel::app
