/*
 * Bounds the process in two independent ways: a cap on its address space, and an alarm whose
 * handler writes a ready-made line and exits with code 1. The handler works only from static
 * storage, which must be filled before the alarm is set.
 */
#include "app/ThumbnailLimits.h"

#include "resources/StringTable.h"
#include "resources/ViewerStringIds.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vistrel::app {

namespace {

// The watchdog's line, formatted before the alarm is armed: a signal handler may only
// call async-signal-safe functions, so it writes these bytes and exits.
char watchdogLine[1024];
size_t watchdogLineBytes = 0;

void OnHardLimit(int) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, watchdogLine, watchdogLineBytes);
    ::_exit(1);
}

void CapAddressSpace(uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
    const rlim_t wanted = static_cast<rlim_t>(bytes);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= wanted) return; // already tighter
    // Only the soft limit changes, and it may not exceed the hard one: 4 GiB wanted under a hard
    // limit of 2 GiB gives 2 GiB.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace

void ArmThumbnailLimits(const ThumbnailLimits& limits, const char* input) {
    CapAddressSpace(limits.addressSpaceBytes);
    const std::string line = "vistrel: " +
                             resources::FormatString(kStringThumbnailGaveUp,
                                                     {input, std::to_string(limits.hardLimitSeconds)}) +
                             "\n";
    // A longer line is cut to the buffer's size. No terminating zero is stored, since the handler
    // writes by count.
    watchdogLineBytes = std::min(line.size(), sizeof watchdogLine);
    std::memcpy(watchdogLine, line.data(), watchdogLineBytes);
    struct sigaction action {};
    action.sa_handler = OnHardLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(limits.hardLimitSeconds);
}

} // namespace vistrel::app
