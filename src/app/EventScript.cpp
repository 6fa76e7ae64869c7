// Playing parsed input events on the control, painting as the window would.

#include "app/EventScript.h"

#include "control/VistrelCtrl.h"
#include "qt/QtHost.h"

#include <QObject>

#include <fstream>
#include <iterator>

namespace vistrel {

namespace {

CVistrelCtrl::KeyModifiers KeysOf(const InputEvent& event) {
    return CVistrelCtrl::KeyModifiers{event.shift, event.control, event.alt};
}

// Hands one event to the control's matching mouse handler. It does not paint; the caller does that
// afterwards if the handler asked for it.
void Dispatch(CVistrelCtrl& control, const InputEvent& event) {
    switch (event.kind) {
    case InputEventKind::Press:
        if (event.button == MouseButton::Left) control.OnLButtonDown(event.x, event.y, KeysOf(event));
        if (event.button == MouseButton::Middle) control.OnMButtonDown(event.x, event.y, KeysOf(event));
        if (event.button == MouseButton::Right) control.OnRButtonDown(event.x, event.y, KeysOf(event));
        break;
    case InputEventKind::Move:
        control.OnMouseMove(event.x, event.y, KeysOf(event));
        break;
    case InputEventKind::Release:
        // Only the left button's release means anything (it ends a drag).
        if (event.button == MouseButton::Left) control.OnLButtonUp(event.x, event.y, {});
        break;
    // Waiting is done by PlayInputEvents, which never passes such an event here.
    case InputEventKind::Wait:
        break;
    }
}

// Paints when the control asked for a repaint since the last paint.
class Painter {
public:
    Painter(CVistrelCtrl& control, QtHost& host, int width, int height)
        : control_(control), width_(width), height_(height) {
        // The lambda holds this painter's address, so the destructor must disconnect it and the
        // class cannot be copied. It only sets a flag, so several requests between two paints lead
        // to one paint.
        connection_ = QObject::connect(&host, &QtHost::invalidated, [this] { asked_ = true; });
    }
    ~Painter() { QObject::disconnect(connection_); }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    bool Paint() {
        // Cleared before drawing, so a repaint asked for during OnDraw is kept for the next
        // PaintIfAsked.
        asked_ = false;
        return control_.OnDraw(width_, height_);
    }
    // Returns true when no paint was due, so false always means that drawing failed.
    bool PaintIfAsked() { return !asked_ || Paint(); }

private:
    CVistrelCtrl& control_;
    int width_;
    int height_;
    bool asked_ = false;
    QMetaObject::Connection connection_;
};

} // namespace

bool PlayInputEvents(CVistrelCtrl& control, QtHost& host, const std::vector<InputEvent>& events, int width,
                     int height, std::string& error) {
    // Set before the first paint, so from then on the host's time moves only through advanceClock
    // and replay does not depend on the machine's speed.
    host.setManualClock(true);
    Painter painter(control, host, width, height);
    const auto drawFailed = [&error] {
        error = "the scene cannot be drawn here";
        return false;
    };
    if (!painter.Paint()) return drawFailed();
    for (const InputEvent& event : events) {
        if (event.kind == InputEventKind::Wait) {
            // One millisecond at a time, so every timer step gets its own paint.
            for (uint32_t ms = 0; ms < event.waitMs; ++ms) {
                host.advanceClock(1);
                if (!painter.PaintIfAsked()) return drawFailed();
            }
            continue;
        }
        Dispatch(control, event);
        if (!painter.PaintIfAsked()) return drawFailed();
    }
    return true;
}

bool PlayEventScript(CVistrelCtrl& control, QtHost& host, const std::string& path, int width, int height,
                     std::string& error) {
    std::ifstream file(path, std::ios::binary);
    // A file that did not open reads as empty text, so the is_open test below is what tells it
    // from an empty script.
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    std::vector<InputEvent> events;
    std::string problem;
    // The whole script is parsed before anything is played, so an error in its last line leaves
    // the control and the host's clock untouched.
    if (!ParseInputEvents(text, events, problem)) {
        error = path + ": " + problem;
        return false;
    }
    if (!PlayInputEvents(control, host, events, width, height, problem)) {
        error = path + ": " + problem;
        return false;
    }
    return true;
}

} // namespace vistrel
