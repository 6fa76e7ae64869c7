#pragma once
// Keeps another renderer's GL context current across the widget's own drawing.
//
// Mesa keeps the calling thread's current context and dispatch table in one place
// (libglapi) for every Mesa driver in the process: the off-screen renderer the widget draws
// with, and the GLX driver Qt uses to compose the windows of some programs (Qt Designer
// among them). Making the widget's context current replaces GLX's there, while GLX still
// believes its own is current and does not make it current again: the program's drawing
// would then land in the widget's buffer and its windows stay black. The guard notes what
// was current when it is made and, when it goes, puts it back if it was another renderer's;
// in a program where nothing else was current it does nothing.

namespace vistrel {

class ForeignGlGuard {
public:
    ForeignGlGuard();
    ~ForeignGlGuard();
    ForeignGlGuard(const ForeignGlGuard&) = delete;
    ForeignGlGuard& operator=(const ForeignGlGuard&) = delete;

private:
    void* context_ = nullptr;
    void* dispatch_ = nullptr;
};

} // namespace vistrel
