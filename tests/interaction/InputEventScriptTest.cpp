// The event script's text: what each line reads as, the errors that name their line,
// and lines written by the recorder reading back the same.

#include "interaction/InputEventScript.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

// Fields not passed keep their InputEvent defaults; a test sets only the button, keys or wait time
// its line spells out.
InputEvent Event(InputEventKind kind, int32_t x, int32_t y, int line) {
    InputEvent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.line = line;
    return event;
}

TEST(InputEventScript, ReadsEveryKindOfLine) {
    const std::string text =
        "# a camera path\n"
        "press 10 20\n"
        "\n"
        "move 15 -3 shift ctrl alt\r\n"
        "  release   15 25 right\n"
        "press 1 2 middle alt\n"
        "wait 1000";
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputEvents(text, events, error)) << error;

    // No button is named on this line, so the default one must come out.
    InputEvent press = Event(InputEventKind::Press, 10, 20, 2);
    InputEvent move = Event(InputEventKind::Move, 15, -3, 4);
    move.shift = move.control = move.alt = true;
    InputEvent release = Event(InputEventKind::Release, 15, 25, 5);
    release.button = MouseButton::Right;
    InputEvent middle = Event(InputEventKind::Press, 1, 2, 6);
    middle.button = MouseButton::Middle;
    middle.alt = true;
    InputEvent wait = Event(InputEventKind::Wait, 0, 0, 7);
    wait.waitMs = 1000;
    EXPECT_EQ(events, (std::vector<InputEvent>{press, move, release, middle, wait}));
}

TEST(InputEventScript, AMalformedLineIsAnErrorNamingIt) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"jump 1 2", "line 2: unknown event \"jump\""},
        {"press 1", "line 2: press needs the coordinates X Y"},
        {"press 1 y", "line 2: coordinates must be whole numbers, not \"y\""},
        {"move 1.5 2", "line 2: coordinates must be whole numbers, not \"1.5\""},
        {"press 1 2 sift", "line 2: unknown word \"sift\" for press"},
        {"move 1 2 left", "line 2: unknown word \"left\" for move"},
        {"release 1 2 shift", "line 2: unknown word \"shift\" for release"},
        {"press 1 2 left right", "line 2: more than one button"},
        {"wait", "line 2: wait takes one number of milliseconds"},
        {"wait -5", "line 2: \"-5\" is not a number of milliseconds"},
        {"wait 99999999999", "line 2: \"99999999999\" is not a number of milliseconds"},
        {"press 1 2 99999999999", "line 2: unknown word"},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> events;
        std::string error;
        EXPECT_FALSE(ParseInputEvents(std::string("press 0 0\n") + c.line + "\nwait 5\n", events, error)) << c.line;
        // A prefix test: rfind from position 0 can match only at the start. It lets a case give
        // just the beginning of the message, as the last one does.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << " gave: " << error;
        EXPECT_EQ(events.size(), 1u) << "the events before the bad line are kept";
    }
}

// Each event carries only what its kind may have in the text, since the parser refuses a button on
// a move or keys on a release. The line numbers 1 to 4 match the order in which the events are
// written.
TEST(InputEventScript, FormattedEventsReadBackTheSame) {
    std::vector<InputEvent> events;
    InputEvent press = Event(InputEventKind::Press, 640, 7, 1);
    press.button = MouseButton::Right;
    press.control = true;
    events.push_back(press);
    InputEvent move = Event(InputEventKind::Move, -2, 3, 2);
    move.shift = move.alt = true;
    events.push_back(move);
    InputEvent wait = Event(InputEventKind::Wait, 0, 0, 3);
    wait.waitMs = 33;
    events.push_back(wait);
    InputEvent release = Event(InputEventKind::Release, 5, 6, 4);
    release.button = MouseButton::Middle;
    events.push_back(release);

    std::string text;
    // The formatter returns a line without its ending, so the newline is added here.
    for (const InputEvent& event : events) text += FormatInputEvent(event) + "\n";
    std::vector<InputEvent> read;
    std::string error;
    ASSERT_TRUE(ParseInputEvents(text, read, error)) << error;
    EXPECT_EQ(read, events);
    // Pins the written form itself, button before keys, which a round trip alone would not.
    EXPECT_EQ(FormatInputEvent(press), "press 640 7 right ctrl");
}

} // namespace
} // namespace vistrel
