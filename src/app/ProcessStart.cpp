#include "app/ProcessStart.h"

#include "viewer/FrameMemory.h"

#include <QString>
#include <QtGlobal>

namespace vistrel::app {

namespace {

// Qt warns on every start where the session has no XDG_RUNTIME_DIR (a shell over ssh, a
// container) and then uses a folder of its own, which is all we need: that line is noise
// on a command's standard error. Everything else Qt says goes through as it would.
QtMessageHandler qtHandler = nullptr;

void DropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
    if (qtHandler != nullptr) qtHandler(type, context, message);
}

} // namespace

void PrepareCommandProcess(HeapUse heap) {
    qtHandler = qInstallMessageHandler(DropRuntimeDirWarning);
    if (heap == HeapUse::KeepFreed) KeepFreedHeapForFrames();
}

} // namespace vistrel::app
