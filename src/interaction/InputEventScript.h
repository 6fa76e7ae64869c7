#pragma once
// Replayable mouse input as text, one event a line:
//
//     press X Y [left|middle|right] [shift] [ctrl] [alt]
//     move X Y [shift] [ctrl] [alt]
//     release X Y [left|middle|right]
//     wait MS
//
// X and Y are client pixels (y grows downward); the button defaults to left; `wait`
// lets MS milliseconds of the control's clock pass. Blank lines and lines starting
// with '#' are ignored. The viewer records this format and `vistrel render --events`
// plays it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

enum class InputEventKind { Press, Move, Release, Wait };
enum class MouseButton { Left, Middle, Right };

struct InputEvent {
    InputEventKind kind = InputEventKind::Move;
    int32_t x = 0;
    int32_t y = 0;
    MouseButton button = MouseButton::Left; // press and release
    bool shift = false;                     // press and move
    bool control = false;
    bool alt = false;
    uint32_t waitMs = 0;                    // wait
    int line = 0;                           // 1-based line of the script it came from

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// Parses a whole script. On a malformed line returns false with `error` naming the
// line number and what is wrong ("line 3: unknown word \"sift\""), and `events` holds
// the events before it.
bool ParseInputEvents(std::string_view text, std::vector<InputEvent>& events, std::string& error);

// The event as one line of the script (no newline); ParseInputEvents reads it back.
std::string FormatInputEvent(const InputEvent& event);

} // namespace vistrel
