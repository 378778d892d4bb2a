#pragma once

#include <filesystem>

namespace testsupport {

// The folder of a test's source file, from any working folder: `file` is
// the test's __FILE__, which the build may give relative to the build folder
// (ccache rewrites paths so that checkouts share its cache). Such a path is
// found from the test program's own place in the build folder.
std::filesystem::path sourceFolder(const char* file);

} // namespace testsupport
