// Mouse events to script lines, with the time between them as waits.

#include "qt/EventRecorder.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

namespace vistrel {

// widget_ is a QPointer, so it turns null if the widget is destroyed first, and the destructor
// then has no filter to remove.
EventRecorder::EventRecorder(QWidget* widget, QObject* parent) : QObject(parent), widget_(widget) {
    if (widget) widget->installEventFilter(this);
}

EventRecorder::~EventRecorder() {
    if (widget_) widget_->removeEventFilter(this);
    close();
}

// Closing first lets one recorder make several recordings in turn. After a failed open the file
// stays closed, so recording() is false and eventFilter() writes nothing.
bool EventRecorder::open(const QString& path, QString& error) {
    close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        error = path + ": " + file_.errorString();
        return false;
    }
    // Starting the clock here makes the first wait line cover the time from open() to the first
    // recorded event.
    sinceLastEvent_.start();
    return true;
}

void EventRecorder::close() {
    if (file_.isOpen()) file_.close();
}

// On false, event may already be partly filled in, so a caller must drop it. For moves the button
// field is left as the caller set it.
bool EventRecorder::ToInputEvent(const QMouseEvent& mouse, double devicePixelRatio, InputEvent& event) {
    switch (mouse.type()) {
    case QEvent::MouseButtonPress: event.kind = InputEventKind::Press; break;
    case QEvent::MouseMove: event.kind = InputEventKind::Move; break;
    case QEvent::MouseButtonRelease: event.kind = InputEventKind::Release; break;
    default: return false;
    }
    // Qt reports no button for a move, so without this test the inner switch would reject moves.
    if (event.kind != InputEventKind::Move) {
        switch (mouse.button()) {
        case Qt::LeftButton: event.button = MouseButton::Left; break;
        case Qt::MiddleButton: event.button = MouseButton::Middle; break;
        case Qt::RightButton: event.button = MouseButton::Right; break;
        default: return false;
        }
    }
    // The drawing surface is in device pixels.
    const QPointF position = mouse.position() * devicePixelRatio;
    // Floor keeps positions left of or above the widget negative: -0.5 becomes -1, where a plain
    // cast would give 0. At a ratio of 1.5, x = 10.5 gives 15.75 and so pixel 15.
    event.x = static_cast<int32_t>(std::floor(position.x()));
    event.y = static_cast<int32_t>(std::floor(position.y()));
    const Qt::KeyboardModifiers keys = mouse.modifiers();
    event.shift = keys.testFlag(Qt::ShiftModifier);
    event.control = keys.testFlag(Qt::ControlModifier);
    event.alt = keys.testFlag(Qt::AltModifier);
    return true;
}

bool EventRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (recording() && watched == widget_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            InputEvent input;
            if (ToInputEvent(*static_cast<QMouseEvent*>(event), widget_->devicePixelRatioF(), input)) Write(input);
        }
    }
    return QObject::eventFilter(watched, event); // the widget still gets every event
}

void EventRecorder::Write(const InputEvent& event) {
    // restart() reads and resets the clock in one step, so no time is lost between waits. Events
    // that ToInputEvent() refuses never get here, and their time is added to the next wait.
    const qint64 elapsed = sinceLastEvent_.restart();
    std::string lines;
    // Two events within the same millisecond follow each other without a wait line.
    if (elapsed > 0) {
        InputEvent wait;
        wait.kind = InputEventKind::Wait;
        wait.waitMs = static_cast<uint32_t>(elapsed);
        lines = FormatInputEvent(wait) + "\n";
    }
    lines += FormatInputEvent(event) + "\n";
    file_.write(lines.data(), static_cast<qint64>(lines.size()));
    file_.flush(); // a crash of the viewer keeps what was recorded
}

} // namespace vistrel
