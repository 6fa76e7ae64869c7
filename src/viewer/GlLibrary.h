#pragma once
// libOSMesa, the off-screen GL renderer, opened the first time something is drawn
// instead of being linked into every program: it brings LLVM, whose half a million
// relocations cost a command that never draws (info, convert, export) tens of
// milliseconds and tens of megabytes before main.
//
// It is opened with RTLD_LOCAL and every entry point is taken from it by name, so the
// viewer's calls reach OSMesa's own functions whatever else the process has loaded.
// That matters: glvnd's libGL and libOpenGL (which Qt's GUI library brings in) export the
// same gl* names, and whichever comes first in the global lookup would get the calls;
// the dispatcher, without a context of its own, would silently do nothing.
//
// Typical use (the off-screen surface does this):
//     const GlLibrary& library = LoadGlLibrary();
//     if (!library.loaded()) { report library.error; return; }
//     library.osmesa.CreateContextExt(...);

#include "viewer/GlApi.h"

#include <GL/osmesa.h>

#include <string>

namespace vistrel {

// The library's file name, as the dynamic loader searches for it.
inline constexpr const char* kOsMesaLibraryName = "libOSMesa.so.8";

// OSMesa's own calls, which the off-screen surface makes.
struct OsMesaCalls {
    decltype(&::OSMesaCreateContextExt) CreateContextExt = nullptr;
    decltype(&::OSMesaMakeCurrent) MakeCurrent = nullptr;
    decltype(&::OSMesaGetCurrentContext) GetCurrentContext = nullptr;
    decltype(&::OSMesaDestroyContext) DestroyContext = nullptr;
    decltype(&::OSMesaGetProcAddress) GetProcAddress = nullptr;
};

struct GlLibrary {
    void* handle = nullptr; // from dlopen; null when the library could not be used
    // Why it could not be used: the loader's message, which names the file, or the
    // entry point the file lacks. Empty when loaded.
    std::string error;
    OsMesaCalls osmesa;
    GlApi api{}; // every entry set when loaded

    bool loaded() const { return handle != nullptr; }
};

// Opens the library and takes its entry points, once per process (thread-safe): later
// calls return the same result, failed or not. On success the drawing table `gl` is set
// to the library's functions.
const GlLibrary& LoadGlLibrary();

// A symbol of the loaded library or of a library it brings (libglapi's, for instance),
// loading it first if need be; null when it cannot be loaded or has no such symbol.
void* GlLibrarySymbol(const char* name);

} // namespace vistrel
