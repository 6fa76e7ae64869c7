#include "qt/ForeignGlGuard.h"

#include <dlfcn.h>

namespace vistrel {

namespace {

// libglapi's entry points, looked up at run time: a program without Mesa's GLX has nothing
// to keep, and the widget does not link libglapi itself.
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
        found.getContext = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "_glapi_get_context"));
        found.getDispatch = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "_glapi_get_dispatch"));
        found.setContext = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "_glapi_set_context"));
        found.setDispatch = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "_glapi_set_dispatch"));
        return found;
    }();
    return calls;
}

} // namespace

ForeignGlGuard::ForeignGlGuard() {
    const GlapiCalls& glapi = Glapi();
    if (!glapi.available()) return;
    context_ = glapi.getContext();
    dispatch_ = glapi.getDispatch();
}

ForeignGlGuard::~ForeignGlGuard() {
    if (context_ == nullptr) return; // nothing else was current
    const GlapiCalls& glapi = Glapi();
    glapi.setContext(context_);
    glapi.setDispatch(dispatch_);
}

} // namespace vistrel
