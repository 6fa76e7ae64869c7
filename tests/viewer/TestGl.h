#pragma once
// GL calls the tests make themselves, beyond the drawing table: taken by name from the
// OSMesa library the viewer loads, as the table's are (no test links a GL library).
//     TEST_GL(glIsEnabled)(GL_LIGHTING)

#include "viewer/GlLibrary.h"

#include <cstdio>
#include <cstdlib>

namespace vistrel::testing {

template <class Function>
Function GlFunction(const char* name) {
    void* found = GlLibrarySymbol(name);
    if (found == nullptr) {
        std::fprintf(stderr, "%s: not in the GL library (%s)\n", name, LoadGlLibrary().error.c_str());
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

} // namespace vistrel::testing

#define TEST_GL(name) (::vistrel::testing::GlFunction<decltype(&::name)>(#name))
