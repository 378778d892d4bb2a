/*
 * home() fills the chosen home from defaultHome on first use unless setHome ran first. Every
 * standard folder is derived from home() on each call, so a later setHome moves them all.
 */
#include "platform/core/Paths.h"

#include <cstdlib>
#include <mutex>

namespace fs = std::filesystem;

namespace core {

namespace {

// Never destroyed: workers still build paths while the process exits.
struct Home {
    std::mutex mutex;
    fs::path path;
};

Home& chosenHome() {
    static auto* h = new Home();
    return *h;
}

} // namespace

fs::path Paths::defaultHome() {
    // Variables that are set but empty are skipped and fall through to the next choice, and
    // finally to the temp directory.
    if (const char* env = std::getenv("VELNORIT_HOME"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "velnorit";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/velnorit";
    return fs::temp_directory_path() / "velnorit";
}

void Paths::setHome(const fs::path& home) {
    auto& h = chosenHome();
    std::lock_guard lock(h.mutex);
    h.path = home;
}

fs::path Paths::home() {
    auto& h = chosenHome();
    std::lock_guard lock(h.mutex);
    // Setting an empty home makes the next call pick the default again.
    if (h.path.empty()) h.path = defaultHome();
    return h.path;
}

fs::path Paths::documents() {
    return home() / "Documents";
}
fs::path Paths::library() {
    return home() / "Library";
}
fs::path Paths::caches() {
    return library() / "Caches";
}
fs::path Paths::preferences() {
    return library() / "Preferences";
}
fs::path Paths::tmp() {
    return home() / "tmp";
}

bool Paths::ensureStandardFolders() {
    std::error_code ec;
    for (const auto& dir : {documents(), caches(), preferences(), tmp()}) {
        // The error_code form never throws; success is judged by whether the folder exists
        // afterwards, so one already there counts.
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir)) return false;
    }
    return true;
}

bool Paths::joinPiece(const fs::path& dir, const std::string& piece, fs::path& out) {
    // On refusal `out` is left untouched.
    if (piece.empty() || piece == "." || piece == ".." || piece.find('/') != std::string::npos ||
        piece.find('\0') != std::string::npos)
        return false;
    out = dir / piece;
    return true;
}

} // namespace core
