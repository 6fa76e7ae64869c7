#include "qt/ForeignGlGuard.h"

#include "viewer/GlLibrary.h"

#include <unordered_set>

namespace vistrel {

namespace {

// libglapi's entry points, taken from the OSMesa library the widget loads (libglapi is one
// of the libraries it brings, the one Mesa's GLX driver shares); the guard loads it, as
// the widget's drawing is about to.
struct GlapiCalls {
    void* (*getContext)() = nullptr;
    void* (*getDispatch)() = nullptr;
    void (*setContext)(void*) = nullptr;
    void (*setDispatch)(void*) = nullptr;
    bool available() const { return getContext && getDispatch && setContext && setDispatch; }
};

const GlapiCalls& Glapi() {
    static const GlapiCalls calls = [] {
        GlapiCalls found;
        found.getContext = reinterpret_cast<void* (*)()>(GlLibrarySymbol("_glapi_get_context"));
        found.getDispatch = reinterpret_cast<void* (*)()>(GlLibrarySymbol("_glapi_get_dispatch"));
        found.setContext = reinterpret_cast<void (*)(void*)>(GlLibrarySymbol("_glapi_set_context"));
        found.setDispatch = reinterpret_cast<void (*)(void*)>(GlLibrarySymbol("_glapi_set_dispatch"));
        return found;
    }();
    return calls;
}

// The Mesa contexts the widgets' own drawing has made current, live or since destroyed (a
// resize rebuilds the off-screen context). One of these found current beforehand is
// never put back: it is ours, or gone. Widgets live on the user-interface thread only.
std::unordered_set<void*>& OwnContexts() {
    static std::unordered_set<void*> contexts;
    return contexts;
}

} // namespace

ForeignGlGuard::ForeignGlGuard() {
    const GlapiCalls& glapi = Glapi();
    if (!glapi.available()) return;
    context_ = glapi.getContext();
    dispatch_ = glapi.getDispatch();
}

ForeignGlGuard::~ForeignGlGuard() {
    const GlapiCalls& glapi = Glapi();
    if (!glapi.available()) return;
    void* ours = glapi.getContext();
    if (ours != nullptr) OwnContexts().insert(ours);
    if (context_ == nullptr || context_ == ours || OwnContexts().count(context_) != 0) return;
    glapi.setContext(context_); // another renderer's: current again
    glapi.setDispatch(dispatch_);
}

} // namespace vistrel
