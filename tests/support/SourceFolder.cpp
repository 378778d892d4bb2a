#include "tests/support/SourceFolder.h"

namespace testsupport {

namespace fs = std::filesystem;

fs::path sourceFolder(const char* file) {
    fs::path path(file);
    if (path.is_absolute()) return path.parent_path();
    std::error_code ec;
    // Compilers run in the build folder or in the program's folder below it.
    fs::path programFolder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (const fs::path& base : {programFolder.parent_path(), programFolder, fs::current_path(ec)}) {
        if (fs::exists(base / path, ec)) return fs::weakly_canonical(base / path, ec).parent_path();
    }
    return path.parent_path();
}

} // namespace testsupport
