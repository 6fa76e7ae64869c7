#pragma once
// Records a widget's mouse input as an event script (interaction/InputEventScript.h)
// that `vistrel render --events` plays back: presses, moves and releases with their
// buttons and modifier keys, positions in device pixels (those of the drawing surface),
// and a `wait` line for the time between two events.
//
//     auto* recorder = new EventRecorder(widget, widget);
//     QString error;
//     if (!recorder->open("path.events", error)) show(error);
//     ... // the user works; each event is written and flushed as it happens
//     recorder->close(); // or destroy it

#include "interaction/InputEventScript.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QMouseEvent;
class QWidget;

namespace vistrel {

class EventRecorder final : public QObject {
    Q_OBJECT
public:
    // Watches `widget` (an event filter on it); records nothing until open().
    EventRecorder(QWidget* widget, QObject* parent = nullptr);
    ~EventRecorder() override;

    // Starts writing to `path` (replacing it). False with `error` when it cannot be written.
    bool open(const QString& path, QString& error);
    void close();
    bool recording() const { return file_.isOpen(); }

    // The script line for a mouse event on a widget of this device pixel ratio, or false
    // for events that are not recorded (double clicks, other buttons).
    static bool ToInputEvent(const QMouseEvent& mouse, double devicePixelRatio, InputEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Write(const InputEvent& event);

    QPointer<QWidget> widget_;
    QFile file_;
    QElapsedTimer sinceLastEvent_;
};

} // namespace vistrel
