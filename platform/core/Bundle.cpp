/*
 * Resolves resources in a folder through a lazily built index that maps each file name to its
 * first path in search order. The index is rebuilt when a recorded folder's modification time
 * changes or a search-order folder appears. Public lookups take the mutex and go through
 * findLocked, which builds the index on first use and rebuilds it at most once on a miss.
 * Info.plist, strings tables and sub-bundles are cached per bundle and are all dropped by reset,
 * which setMainBundlePath uses to repoint the single process-wide main bundle.
 */
#include "platform/core/Bundle.h"

#include "platform/core/Plist.h"

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace core {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The error path returns an empty folder, so findMainRoot skips the upward search and falls back
// to "./resources".
fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path findMainRoot() {
    if (const char* env = std::getenv("VELNORIT_RESOURCES"); env && *env) return env;
    fs::path dir = executableFolder();
    // Checks the executable's folder and three above it: /a/b/c/bin/app tries /a/b/c/bin, /a/b/c,
    // /a/b and /a. It stops early at the filesystem root, whose parent is itself.
    for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
        std::error_code ec;
        if (fs::is_directory(dir / "resources", ec)) return dir / "resources";
        if (dir == dir.parent_path()) break;
    }
    return fs::current_path() / "resources";
}

// A relative path that stays inside its folder.
bool safeRelative(const fs::path& p) {
    // Any ".." piece is refused, even "x/../y", which would stay inside the folder.
    if (p.empty() || p.is_absolute()) return false;
    for (const auto& piece : p)
        if (piece == "..") return false;
    return true;
}

fs::file_time_type folderTime(const fs::path& dir) {
    std::error_code ec;
    auto t = fs::last_write_time(dir, ec);
    // A folder that cannot be read records min(), so it reads as stale once it can be read again.
    return ec ? fs::file_time_type::min() : t;
}

} // namespace

Bundle::Bundle(fs::path root) : root_(std::move(root)) {}

Bundle& Bundle::mainBundle() {
    // Never destroyed: workers may still look up resources while the process exits.
    static auto* main = new Bundle(findMainRoot());
    return *main;
}

void Bundle::setMainBundlePath(const fs::path& root) {
    mainBundle().reset(root);
}

fs::path Bundle::defaultMainBundlePath() {
    return findMainRoot();
}

void Bundle::resetMainBundlePath() {
    mainBundle().reset(findMainRoot());
}

void Bundle::reset(const fs::path& root) {
    // Clears every cache under the lock; the next lookup re-indexes against the new root.
    std::lock_guard lock(mutex_);
    root_ = root;
    index_ = Index{};
    info_.reset();
    tables_.clear();
    subBundles_.clear();
}

fs::path Bundle::bundlePath() const {
    std::lock_guard lock(mutex_);
    return root_;
}

std::string Bundle::preferredLanguage() const {
    const char* env = std::getenv("VELNORIT_LANGUAGE");
    return env && *env ? env : "zh-Hans";
}

std::vector<fs::path> Bundle::searchOrder() const {
    // buildIndex visits these in this order, so a top-level file beats one of the same name in a
    // language folder; localizedString reorders them for strings.
    return {root_, root_ / (preferredLanguage() + ".lproj"), root_ / "Base.lproj"};
}

// Runs under mutex_ through findLocked, which is why a const method may rewrite the mutable index.
// The walk is breadth-first: the three search-order folders, then ordinary subfolders in the order
// they were found, so a shallower file wins.
void Bundle::buildIndex() const {
    index_ = Index{};
    index_.built = true;
    auto first = searchOrder();
    std::vector<fs::path> later; // ordinary subfolders, searched after the language folders
    auto visit = [&](const fs::path& dir) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return;
        index_.folders.emplace_back(dir, folderTime(dir));
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        std::vector<fs::path> subfolders;
        for (const auto& entry : entries) {
            std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::error_code e2;
            bool folder = entry.is_directory(e2);
            // Sub-bundle folders are indexed like files so that subBundle can find them by name,
            // but they are never descended into.
            if (folder && !endsWith(name, ".bundle")) {
                // ".lproj" folders outside the search order are neither indexed nor visited.
                if (!endsWith(name, ".lproj")) subfolders.push_back(entry.path());
                continue;
            }
            index_.files.emplace(name, entry.path()); // keeps the first match
        }
        later.insert(later.end(), subfolders.begin(), subfolders.end());
    };
    for (const auto& dir : first)
        visit(dir);
    for (size_t i = 0; i < later.size(); ++i) {
        // The path is copied because visit() appends to `later`, which may reallocate it.
        fs::path dir = later[i]; // visit() grows `later`
        visit(dir);
    }
}

// A stale index is one where a recorded folder's time changed, for example a file added directly
// in it, or a search-order folder missing at build time now exists.
bool Bundle::indexIsStale() const {
    for (const auto& [dir, time] : index_.folders)
        if (folderTime(dir) != time) return true;
    // A language folder made after indexing.
    for (const auto& dir : searchOrder()) {
        std::error_code ec;
        bool known = false;
        for (const auto& f : index_.folders)
            known = known || f.first == dir;
        if (!known && fs::is_directory(dir, ec)) return true;
    }
    return false;
}

// Caller holds mutex_. A hit is checked on disk, so a deleted file falls through to the staleness
// test. A miss with nothing changed returns without re-reading any folder.
std::optional<fs::path> Bundle::findLocked(const std::string& fileName) const {
    if (!index_.built) buildIndex();
    auto look = [&]() -> std::optional<fs::path> {
        auto it = index_.files.find(fileName);
        if (it == index_.files.end()) return std::nullopt;
        std::error_code ec;
        if (!fs::exists(it->second, ec)) return std::nullopt;
        return it->second;
    };
    if (auto hit = look()) return hit;
    if (!indexIsStale()) return std::nullopt;
    buildIndex();
    return look();
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    if (name.empty()) return std::nullopt;
    std::string fileName = name;
    // "close" with "png" or ".png" both give "close.png".
    if (!type.empty()) fileName += (type[0] == '.' ? "" : ".") + type;
    std::lock_guard lock(mutex_);
    // Names with "/" skip the index and resolve directly against root_, so they can reach files
    // inside sub-bundles and language folders.
    if (fileName.find('/') != std::string::npos) {
        fs::path rel(fileName);
        std::error_code ec;
        if (!safeRelative(rel) || !fs::exists(root_ / rel, ec)) return std::nullopt;
        return root_ / rel;
    }
    return findLocked(fileName);
}

// Each sub-bundle is cached under its name, so repeated calls share one Bundle until reset, even
// if its folder is later removed.
std::shared_ptr<Bundle> Bundle::subBundle(const std::string& name) const {
    if (!endsWith(name, ".bundle")) return nullptr;
    std::lock_guard lock(mutex_);
    if (auto it = subBundles_.find(name); it != subBundles_.end()) return it->second;
    auto path = findLocked(name);
    std::error_code ec;
    if (!path || !fs::is_directory(*path, ec)) return nullptr;
    auto sub = std::make_shared<Bundle>(*path);
    subBundles_[name] = sub;
    return sub;
}

nlohmann::json Bundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    // A missing or non-dictionary plist is cached as an empty object, so later edits are seen only
    // after reset.
    if (!info_) {
        auto read = Plist::readFile(root_ / "Info.plist");
        info_ = read && read->is_object() ? *read : nlohmann::json::object();
    }
    return *info_;
}

nlohmann::json Bundle::infoValue(const std::string& key) const {
    // infoDictionary returns a copy, so the lock is taken once and released before the search.
    auto info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? nlohmann::json() : *it;
}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
    auto v = infoValue(key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::string Bundle::localizedString(const std::string& key, const std::string& table) const {
    std::string name = table.empty() ? "Localizable" : table;
    // A table name holding "/" is refused, and the key comes back unchanged.
    if (name.find('/') != std::string::npos) return key;
    std::lock_guard lock(mutex_);
    auto it = tables_.find(name);
    if (it == tables_.end()) {
        std::vector<StringsTable> found;
        auto dirs = searchOrder();
        // Tables are tried language first, then Base, then top. An empty list is also cached, so
        // strings files added later are ignored until reset.
        for (const auto& dir : {dirs[1], dirs[2], dirs[0]})
            if (auto t = StringsTable::load(dir / (name + ".strings"))) found.push_back(std::move(*t));
        it = tables_.emplace(name, std::move(found)).first;
    }
    for (const auto& t : it->second)
        if (auto value = t.find(key)) return *value;
    return key;
}

} // namespace core
