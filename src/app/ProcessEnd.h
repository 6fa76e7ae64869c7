#pragma once
// Ending a command's process without taking its data apart first. Freeing a scene of a
// million faces walks every block of it only for the system to take the pages back at
// once, a few milliseconds of a command that is over. Builds with a sanitizer free as
// usual, so its leak check sees every allocation ended.

namespace vistrel::app {

enum class CommandEnd {
    Returns,        // the caller goes on (tests run commands in their own process)
    EndsTheProcess, // the program exits with the command's code
};

// Flushes standard output and error and ends the process with `exitCode`, skipping every
// destructor; in a sanitized build only returns, for the caller to end as usual.
void EndProcessWithoutFreeing(int exitCode);

} // namespace vistrel::app
