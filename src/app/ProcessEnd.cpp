/*
 * Flushes both streams by hand, because std::_Exit runs no destructors or exit handlers and may
 * drop buffered text.
 */
#include "app/ProcessEnd.h"

#include "scene/SanitizedBuild.h"

#include <cstdio>
#include <cstdlib>

namespace vistrel::app {

void EndProcessWithoutFreeing(int exitCode) {
#if !defined(VISTREL_SANITIZED)
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
#else
    (void)exitCode;
#endif
}

} // namespace vistrel::app
