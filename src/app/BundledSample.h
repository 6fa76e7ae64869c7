#pragma once

#include <string>

namespace vistrel::app {

// The sample scene `vistrel view` opens without a file: the installed one beside the
// program (<prefix>/share/vistrel/sample.3dp for <prefix>/bin/vistrel), or the source
// tree's when the program runs from its build folder.
std::string BundledSampleScene();

} // namespace vistrel::app
