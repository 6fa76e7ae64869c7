#pragma once
// Runs a shell command line and keeps what it printed on its standard output (a test
// redirects standard error there with `2>&1 >/dev/null` when that is what it checks).

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vistrel::testing {

struct ShellOutcome {
    int exitCode = -1; // -1: the command did not exit normally
    std::string printed;
};

inline ShellOutcome RunShellCommand(const std::string& command) {
    ShellOutcome outcome;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.printed.append(buffer, got);
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace vistrel::testing
