#pragma once
// `vistrel wlm encode|decode|info`: the WLM codec from the shell.

namespace vistrel {

// argv[0] is "wlm". Returns the process exit code: 0 on success, 1 on a refused input or a
// failed write, 2 on a usage error. Errors go to stderr as one line.
int RunWlmCommand(int argc, char** argv);

} // namespace vistrel
