#include "tests/support/TempHome.h"

#include "tests/support/AwaitWorkers.h"

#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <cstdlib>
#include <string>

namespace testsupport {

TempHome::TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velnorit-test-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path() / "velnorit-test";
    core::Paths::setHome(path_);
    core::Paths::ensureStandardFolders();
    // The defaults live in the home: forget those read from the last one.
    core::UserDefaults::resetForTesting();
}

TempHome::~TempHome() {
    awaitWorkers();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

} // namespace testsupport
