#pragma once
// The render's reports on a terminal: its status texts (in the user's language), a
// progress bar over the passes and then the antialiasing rows, and the elapsed time,
// redrawn in place on one line. Where the output is no terminal, only the status texts
// are printed, a line each. A cancel is asked for by Ctrl-C (see WatchForInterrupt).

#include "raytrace/RenderReporter.h"

#include <cstdio>
#include <string>

namespace vistrel::app {

// From now on the first Ctrl-C (SIGINT) asks the render to stop; a second one ends the
// process as usual.
void WatchForInterrupt();
bool InterruptRequested();

class TerminalRenderReporter final : public RenderReporter {
public:
    TerminalRenderReporter(std::FILE* out, bool interactive) : out_(out), interactive_(interactive) {}
    ~TerminalRenderReporter() override { EndLine(); }

    void ShowStatus(RenderStage stage) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressPosition(int position) override;
    void SetProgressStep(int step) override { step_ = step; }
    void StepProgress() override { SetProgressPosition(position_ + step_); }
    void ShowElapsed(const std::string& text) override;
    bool CancelRequested() override { return InterruptRequested(); }

    const std::string& elapsed() const { return elapsed_; }

private:
    void Redraw();
    void EndLine();

    std::FILE* out_;
    bool interactive_;
    std::string status_;
    std::string elapsed_ = "00:00:00";
    std::string drawn_; // the line as last drawn
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int step_ = 1;
};

} // namespace vistrel::app
