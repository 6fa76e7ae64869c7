#pragma once
// A diagnostic's problem in English, as the string table words it, so tests can look for
// the words a user reads ("is outside the 42 vertex slots") as well as the code.

#include "scene/Diagnostic.h"

#include <string>

namespace vistrel::testing {

std::string EnglishProblem(const Diagnostic& diagnostic);

} // namespace vistrel::testing
