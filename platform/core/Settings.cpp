#include "platform/core/Settings.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

namespace core {

namespace {

// Settings files are small; anything larger is not one.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// Says once per file and content that a settings file is not a JSON object,
// so that a broken file is noticed instead of silently left out.
void reportBroken(const std::filesystem::path& path, const std::string& text, const std::string& why) {
    static std::mutex mutex;
    static auto* reported = new std::set<std::pair<std::string, size_t>>();
    {
        std::lock_guard lock(mutex);
        if (!reported->emplace(path.string(), std::hash<std::string>{}(text)).second) return;
    }
    Log::announce(Log::Level::Warn, "settings: " + path.string() + " is not a JSON object (" + why +
                                        "); its values are not used");
}

std::optional<nlohmann::json> fromFile(const std::filesystem::path& path, const std::string& key) {
    auto text = Files::read(path);
    if (!text) return std::nullopt;
    std::string why = "not an object";
    auto doc = Json::read(*text, kMaxSettingsBytes, &why);
    if (!doc || !doc->is_object()) {
        reportBroken(path, *text, why);
        return std::nullopt;
    }
    auto it = doc->find(key);
    if (it == doc->end() || it->is_null()) return std::nullopt;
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
