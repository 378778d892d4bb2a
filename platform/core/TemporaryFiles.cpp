/*
 * Names temporary files so that each writer's name is unique and its owner can be read back, and
 * sweeps up such files left behind by other processes. nameFor joins the target, the process id
 * and a per-process atomic count. writerOf parses that form back. removeBelow walks a folder tree
 * with writerOf and deletes the regular files whose writer is not this process and, when asked, no
 * longer runs.
 */
#include "platform/core/TemporaryFiles.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace core {

namespace {

constexpr std::string_view kMark = ".tmp-";

bool allDigits(std::string_view text) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string TemporaryFiles::nameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    // For example, target "a.json" in process 42 gives "a.json.tmp-42-0", then "a.json.tmp-42-1";
    // the atomic count keeps threads apart.
    return target + std::string(kMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

fs::path TemporaryFiles::beside(const fs::path& target) {
    return target.parent_path() / nameFor(target.filename().string());
}

std::optional<long> TemporaryFiles::writerOf(std::string_view name) {
    size_t mark = name.rfind(kMark);
    // The last mark is taken; a mark at the very start leaves no target name, so such a name does
    // not count.
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    std::string_view rest = name.substr(mark + kMark.size());
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view pid = rest.substr(0, dash), count = rest.substr(dash + 1);
    // Each part is at most 18 digits, so stol below cannot overflow.
    if (!allDigits(pid) || !allDigits(count)) return std::nullopt;
    return std::stol(std::string(pid));
}

bool TemporaryFiles::isRunning(long pid) {
    // An id outside pid_t's range is refused before the cast; signal 0 only probes for the process
    // and sends nothing.
    if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
    // A process of another user answers "not permitted": it runs all the same.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

size_t TemporaryFiles::removeLeftBelow(const fs::path& folder) {
    return removeBelow(folder, false);
}

size_t TemporaryFiles::removeLeftByGoneBelow(const fs::path& folder) {
    return removeBelow(folder, true);
}

size_t TemporaryFiles::removeBelow(const fs::path& folder, bool onlyGone) {
    const long self = ::getpid();
    std::vector<fs::path> left;
    std::error_code ec;
    // An iteration error ends the walk, and the files found so far are still removed. Paths are
    // gathered first and removed afterwards, so removal never disturbs the iterator.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto writer = writerOf(it->path().filename().string());
        if (!writer || *writer == self || (onlyGone && isRunning(*writer))) continue;
        // Only files: a folder of that name is not one of ours.
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) left.push_back(it->path());
    }
    size_t removed = 0;
    for (const fs::path& path : left)
        if (fs::remove(path, ec)) ++removed;
    if (removed > 0)
        Log::info("removed " + std::to_string(removed) + " temporary file(s) left by an earlier run");
    return removed;
}

} // namespace core
