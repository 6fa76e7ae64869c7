/*
 * Turns the text of a call into a ControlCall and later carries it out on the widget.
 * ParseControlCall looks the name up in one table and stores the table's spelling, which
 * RunControlCall compares exactly, so parsing has to come first. ScheduleControlCalls holds the
 * parsed calls until the downloads finish. A flag shared by its two signal handlers ensures that
 * either the calls are started or the failure line is printed, not both.
 */
#include "app/ControlCalls.h"

#include "app/CommandLine.h"
#include "qt/VistrelWidget.h"
#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <QTimer>

#include <algorithm>
#include <cctype>
#include <memory>
#include <numeric>
#include <utility>

namespace vistrel::app {

namespace {

struct MethodInfo {
    std::string_view name;
    bool takesPath;
};

// RunControlCall tests for these exact spellings and treats whatever is left as AboutBox, so a
// method added here needs a branch there too.
constexpr MethodInfo kMethods[] = {
    {"raytrace", false}, {"save3DP", true}, {"save3DS", true}, {"save", true}, {"AboutBox", false},
};

// std::tolower is undefined for negative values other than EOF, which a plain char can hold for
// non-ASCII bytes, hence the inner cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Levenshtein distance, ignoring case.
size_t EditDistance(std::string_view a, std::string_view b) {
    // Two rows are enough: while row i is filled, previous[j] is the distance between the first i
    // - 1 letters of a and the first j letters of b.
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t substitution = previous[j - 1] + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        // The finished row is now in previous, which is why the result is read from there. "sav"
        // against "save" ends with 1, a single insertion.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

std::string NearestName(std::string_view name, const std::vector<std::string_view>& known) {
    std::string_view nearest;
    size_t best = SIZE_MAX;
    for (std::string_view candidate : known) {
        const size_t distance = EditDistance(name, candidate);
        if (distance < best) best = distance, nearest = candidate;
    }
    return std::string(nearest);
}

bool ParseControlCall(const std::string& text, ControlCall& call, std::string& error) {
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const auto method = std::find_if(std::begin(kMethods), std::end(kMethods),
                                     [&](const MethodInfo& m) { return SameIgnoringCase(m.name, name); });
    if (method == std::end(kMethods)) {
        std::vector<std::string_view> known;
        for (const MethodInfo& m : kMethods) known.push_back(m.name);
        error = resources::FormatString(kStringCallUnknown, {name, NearestName(name, known)});
        return false;
    }
    if (equals != std::string::npos && !method->takesPath) {
        error = resources::FormatString(kStringCallTakesNoArgument, {method->name});
        return false;
    }
    call.method = std::string(method->name);
    // Only the first '=' splits, so "save=a=b" has the argument "a=b". "save=" gives an empty
    // argument rather than none, and RunControlCall then still answers the dialog, with an empty
    // path.
    call.argument = equals == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(equals + 1));
    call.text = text;
    return true;
}

bool RunControlCall(VistrelWidget& widget, const ControlCall& call) {
    const QString path = QString::fromStdString(call.argument.value_or(""));
    if (call.method == "raytrace") {
        widget.raytrace();
        return true;
    }
    if (call.method == "save3DP") return widget.save3DP(path);
    if (call.method == "save3DS") return widget.save3DS(path);
    if (call.method == "save") {
        if (call.argument) widget.host().answerNextSaveDialog(*call.argument);
        return widget.save();
    }
    widget.AboutBox();
    return true;
}

void ScheduleControlCalls(VistrelWidget& widget, std::vector<ControlCall> calls) {
    if (calls.empty()) return;
    auto pending = std::make_shared<std::vector<ControlCall>>(std::move(calls));
    auto started = std::make_shared<bool>(false);
    QObject::connect(&widget, &VistrelWidget::DownloadEnd, &widget, [&widget, pending, started] {
        if (std::exchange(*started, true)) return;
        // With the widget as context, the timer's function is dropped if the widget is destroyed
        // first. The shared pointer keeps the list alive after ScheduleControlCalls has returned.
        QTimer::singleShot(0, &widget, [&widget, pending] {
            for (const ControlCall& call : *pending)
                if (!RunControlCall(widget, call)) Fail(resources::FormatString(kStringCallFailed, {call.text}));
        });
    });
    QObject::connect(&widget.host(), &QtHost::messageHandled, &widget, [&widget, started] {
        // While a download runs or an end is still pending, DownloadEnd may yet come, so giving up
        // has to wait until both are over.
        if (*started || widget.control().downloadsRunning() || widget.control().pendingDownloadEnds() != 0) return;
        *started = true;
        Fail(std::string(resources::LoadString(kStringCallNotRun)));
    });
}

} // namespace vistrel::app
