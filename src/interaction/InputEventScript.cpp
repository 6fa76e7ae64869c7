// Reading and writing the event script, word by word.

#include "interaction/InputEventScript.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <optional>

namespace vistrel {

namespace {

// Concatenation through one buffer (g++ 12 warns falsely on "literal" + std::string).
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

// The words are views into `line`, so they are valid only as long as the script text. Carriage
// return counts as a blank, which lets scripts with CRLF line ends parse.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        // Trailing blanks leave `end` equal to `at`; skipping that case keeps empty words out, and
        // callers rely on it when they take a word's first character.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Accepts a word only if it is a number from first to last character and fits the type. A leading
// plus is refused, and so is a minus for unsigned types, so "wait -5" fails.
template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view word) {
    Integer value{};
    const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    // For "12px" from_chars succeeds with 12 but stops at the 'p', which only the second test
    // catches.
    if (status != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<MouseButton> ButtonNamed(std::string_view word) {
    if (word == "left") return MouseButton::Left;
    if (word == "middle") return MouseButton::Middle;
    if (word == "right") return MouseButton::Right;
    return std::nullopt;
}

std::string_view ButtonName(MouseButton button) {
    switch (button) {
    case MouseButton::Left: return "left";
    case MouseButton::Middle: return "middle";
    case MouseButton::Right: return "right";
    }
    return "left";
}

// Parses one non-blank line into `event`; returns "" or what is wrong.
std::string ParseLine(const std::vector<std::string_view>& words, InputEvent& event) {
    // Needs at least one word; ParseInputEvents skips blank lines before calling.
    const std::string_view verb = words[0];
    if (verb == "wait") {
        event.kind = InputEventKind::Wait;
        if (words.size() != 2) return "wait takes one number of milliseconds";
        const auto ms = ParseInteger<uint32_t>(words[1]);
        if (!ms) return Join({"\"", words[1], "\" is not a number of milliseconds"});
        event.waitMs = *ms;
        return "";
    }
    // The kind is settled before the options are read, because it decides which of them are
    // allowed.
    if (verb == "press") event.kind = InputEventKind::Press;
    else if (verb == "move") event.kind = InputEventKind::Move;
    else if (verb == "release") event.kind = InputEventKind::Release;
    else return Join({"unknown event \"", verb, "\" (press, move, release or wait)"});

    if (words.size() < 3) return Join({verb, " needs the coordinates X Y"});
    const auto x = ParseInteger<int32_t>(words[1]);
    const auto y = ParseInteger<int32_t>(words[2]);
    // Quotes the first bad coordinate: "press 10 b" names "b", while "press a b" names "a".
    if (!x || !y) return Join({"coordinates must be whole numbers, not \"", words[x ? 2 : 1], "\""});
    event.x = *x;
    event.y = *y;

    bool buttonGiven = false;
    // Options may come in any order. Repeating a key changes nothing, but a second button is an
    // error even if it is the same one.
    for (size_t i = 3; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const bool takesButton = event.kind != InputEventKind::Move;
        const bool takesKeys = event.kind != InputEventKind::Release;
        // A button on a move, or a key on a release, matches no branch and ends as an unknown
        // word.
        if (const auto button = ButtonNamed(word); button && takesButton) {
            if (buttonGiven) return "more than one button";
            event.button = *button;
            buttonGiven = true;
        } else if (word == "shift" && takesKeys) {
            event.shift = true;
        } else if (word == "ctrl" && takesKeys) {
            event.control = true;
        } else if (word == "alt" && takesKeys) {
            event.alt = true;
        } else {
            return Join({"unknown word \"", word, "\" for ", verb});
        }
    }
    return "";
}

} // namespace

// Appends to `events` without clearing it, and leaves `error` untouched on success.
bool ParseInputEvents(std::string_view text, std::vector<InputEvent>& events, std::string& error) {
    int lineNumber = 0;
    size_t at = 0;
    // Position text.size() is still a line, the empty one after a final newline. When no newline
    // is found, `at` becomes size + 1 and the loop ends.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // Blank and comment lines count too, so the number matches the line in the script.
        ++lineNumber;
        at = end + 1;
        const std::vector<std::string_view> words = SplitWords(line);
        // Only the first word is tested: an indented '#' still opens a comment, but one after an
        // event is an unknown word.
        if (words.empty() || words[0].front() == '#') continue;
        InputEvent event;
        event.line = lineNumber;
        const std::string problem = ParseLine(words, event);
        if (!problem.empty()) {
            error = Join({"line ", std::to_string(lineNumber), ": ", problem});
            return false;
        }
        events.push_back(event);
    }
    return true;
}

// Writes only the fields its kind uses, and not `line`. An event read back takes its line number
// from its place in the script, so it may compare unequal to the one written.
std::string FormatInputEvent(const InputEvent& event) {
    if (event.kind == InputEventKind::Wait) return Join({"wait ", std::to_string(event.waitMs)});
    std::string line;
    switch (event.kind) {
    case InputEventKind::Press: line = "press"; break;
    case InputEventKind::Move: line = "move"; break;
    case InputEventKind::Release: line = "release"; break;
    case InputEventKind::Wait: break;
    }
    line.append(Join({" ", std::to_string(event.x), " ", std::to_string(event.y)}));
    if (event.kind != InputEventKind::Move) line.append(Join({" ", ButtonName(event.button)}));
    // These kind tests mirror takesButton and takesKeys in ParseLine; a word written for the wrong
    // kind would make the line unreadable.
    if (event.kind != InputEventKind::Release) {
        if (event.shift) line += " shift";
        if (event.control) line += " ctrl";
        if (event.alt) line += " alt";
    }
    return line;
}

} // namespace vistrel
