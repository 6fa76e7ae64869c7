/*
 * Shows a render's stage, progress and elapsed time on an output stream, and turns Ctrl-C into a
 * flag the render can poll. On an interactive stream, Redraw composes the whole line from the
 * stored state and writes it only if it differs from the last one drawn. The interrupt flag
 * belongs to the process, not to one reporter.
 */
#include "app/TerminalRenderReporter.h"

#include "resources/StringIds.h"
#include "resources/StringTable.h"

#include <atomic>
#include <csignal>

namespace vistrel::app {

namespace {

// Nothing sets this back to false, so a request holds until the process ends.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnInterrupt(int) { interrupted.store(true); }

int StatusStringOf(RenderStage stage) {
    namespace ids = resources::ids;
    switch (stage) {
    case RenderStage::AllocatingImage: return ids::kStatusAllocatingImage;
    case RenderStage::BuildingOctree: return ids::kStatusBuildingOctree;
    case RenderStage::Raytracing: return ids::kStatusRaytracing;
    case RenderStage::Antialiasing: return ids::kStatusAntialiasing;
    case RenderStage::Finished: break;
    }
    return ids::kStatusRenderFinished;
}

constexpr int kBarWidth = 30;

} // namespace

void WatchForInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND; // a second Ctrl-C ends the process
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() { return interrupted.load(); }

void TerminalRenderReporter::ShowStatus(RenderStage stage) {
    status_ = std::string(resources::LoadString(StatusStringOf(stage)));
    if (!interactive_) {
        std::fprintf(out_, "%s\n", status_.c_str());
        std::fflush(out_);
        return;
    }
    // This also clears drawn_, so the Redraw that follows is sure to write.
    EndLine(); // each stage keeps its own line
    Redraw();
    if (stage == RenderStage::Finished) EndLine();
}

void TerminalRenderReporter::SetProgressRange(int minimum, int maximum) {
    minimum_ = minimum;
    // Keeps the span at 1 or more, because Redraw divides by it: a range of 5 to 5 becomes 5 to 6.
    maximum_ = maximum > minimum ? maximum : minimum + 1;
    Redraw();
}

void TerminalRenderReporter::SetProgressPosition(int position) {
    position_ = position;
    Redraw();
}

void TerminalRenderReporter::ShowElapsed(const std::string& text) {
    elapsed_ = text;
    Redraw();
}

void TerminalRenderReporter::Redraw() {
    if (!interactive_ || status_.empty()) return;
    const int span = maximum_ - minimum_;
    int clamped = position_ < minimum_ ? minimum_ : position_ > maximum_ ? maximum_ : position_;
    // With a range of 0 to 200, position 50 fills 7 of the 30 cells and shows 25%; both round
    // down. The product is taken in long long so that a wide range cannot overflow it.
    const int filled = static_cast<int>(static_cast<long long>(clamped - minimum_) * kBarWidth / span);
    const int percent = static_cast<int>(static_cast<long long>(clamped - minimum_) * 100 / span);
    std::string line = status_;
    line.resize(24, ' ');
    line += " [" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '-') +
            "] " + std::to_string(percent) + "%  " + elapsed_;
    if (line == drawn_) return;
    // The carriage return goes back to the start of the line, and the escape sequence erases what
    // a longer earlier line left behind.
    std::fprintf(out_, "\r%s\x1b[K", line.c_str());
    std::fflush(out_);
    drawn_ = line;
}

void TerminalRenderReporter::EndLine() {
    if (!interactive_ || drawn_.empty()) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    // Left empty so that a second call, such as the destructor's after the last stage, adds no
    // extra newline.
    drawn_.clear();
}

} // namespace vistrel::app
