#include "platform/core/Settings.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace core {

namespace {

// Settings files are small; anything larger is not one.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// What a file was when it was last read: a replaced or changed file has a
// new inode, size or change time.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// A settings file as last read: its values, or none when it was refused.
struct Loaded {
    Stamp stamp;
    std::shared_ptr<const nlohmann::json> values;
};

std::mutex loadedMutex;
std::map<std::string, Loaded>& loadedFiles() {
    static auto* files = new std::map<std::string, Loaded>();
    return *files;
}

// Says that a settings file is left out, so that a broken file is noticed
// instead of silently ignored. Called once per state of the file: a refused
// state is remembered like a read one.
void reportRefused(const std::filesystem::path& path, const std::string& why) {
    Log::announce(Log::Level::Warn, "settings: " + Log::safeText(path.string()) + " is not a JSON object (" +
                                        why + "); its values are not used");
}

// What stands at `path`, links followed; nullopt when nothing does. A link
// that leads nowhere (to a missing file, or round in a loop) is looked at
// itself, with `why` telling what it is, so that it is refused by name.
std::optional<struct stat> lookAt(const std::filesystem::path& path, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info;
    const int error = errno;
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    why = error == ELOOP ? "a link in a loop" : error == ENOENT ? "a link to nothing" : "a link not followed";
    return info;
}

// Why a file of this kind and size is no settings file; empty when it may be one.
std::string refusalOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "a folder";
    // A pipe or a device could be read without end.
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (uint64_t(info.st_size) > kMaxSettingsBytes) return "larger than 1 MiB";
    return "";
}

// The values of a settings file, read again only when the file changed.
// What it is and its size are looked at before a byte is read.
std::shared_ptr<const nlohmann::json> valuesOf(const std::filesystem::path& path) {
    std::string why;
    auto info = lookAt(path, why);
    if (!info) return nullptr;
    Stamp stamp{info->st_dev, info->st_ino, info->st_size, info->st_mtim, info->st_ctim};
    {
        std::lock_guard lock(loadedMutex);
        auto it = loadedFiles().find(path.string());
        if (it != loadedFiles().end() && it->second.stamp == stamp) return it->second.values;
    }
    std::shared_ptr<const nlohmann::json> values;
    if (why.empty()) why = refusalOf(*info);
    if (why.empty()) {
        // Json::readFile checks the size again, in case the file grew meanwhile.
        auto doc = Json::readFile(path, kMaxSettingsBytes, &why);
        if (doc && doc->is_object())
            values = std::make_shared<const nlohmann::json>(std::move(*doc));
        else if (doc)
            why = "not an object";
    }
    if (!values) reportRefused(path, why);
    std::lock_guard lock(loadedMutex);
    loadedFiles()[path.string()] = Loaded{stamp, values};
    return values;
}

std::optional<nlohmann::json> fromFile(const std::filesystem::path& path, const std::string& key) {
    auto values = valuesOf(path);
    if (!values) return std::nullopt;
    auto it = values->find(key);
    if (it == values->end() || it->is_null()) return std::nullopt;
    return *it;
}

} // namespace

std::string Settings::environmentName(const std::string& key) {
    std::string name = "VELNORIT_";
    for (unsigned char c : key)
        name.push_back(std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_');
    return name;
}

std::optional<nlohmann::json> Settings::get(const std::string& key) {
    if (key.empty()) return std::nullopt;
    if (const char* env = std::getenv(environmentName(key).c_str())) return nlohmann::json(env);
    if (auto v = fromFile(Paths::home() / "Settings.json", key)) return v;
    return fromFile(Bundle::mainBundle().bundlePath() / "Settings.json", key);
}

std::optional<std::string> Settings::getString(const std::string& key) {
    auto v = get(key);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number()) return v->dump();
    return std::nullopt;
}

} // namespace core
