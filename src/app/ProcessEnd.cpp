#include "app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VISTREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VISTREL_SANITIZED 1
#endif
#endif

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
