#pragma once
// Streams a scene into a widget as a user would wait for it: the event loop runs until
// the widget's downloads are over (or 20 s pass).

#include "qt/VistrelWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace vistrel {

inline bool StreamToTheEnd(VistrelWidget& widget, const QString& location) {
    widget.setFilename(location);
    QElapsedTimer clock;
    clock.start();
    while (widget.control().downloadsRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !widget.control().downloadsRunning();
}

} // namespace vistrel
