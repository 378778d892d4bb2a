#pragma once

#include <cstdlib>
#include <filesystem>

namespace testsupport {

// Where a test writes the pictures a person looks at: $VELNORIT_SCREENSHOTS
// when set, else the given folder (normally the test's temporary home).
inline std::filesystem::path screenshotFolder(const std::filesystem::path& otherwise) {
    const char* dir = std::getenv("VELNORIT_SCREENSHOTS");
    std::filesystem::path out = dir && *dir ? std::filesystem::path(dir) : otherwise;
    std::filesystem::create_directories(out);
    return out;
}

} // namespace testsupport
