#include "platform/core/Settings.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

#include <cctype>
#include <cstdlib>

namespace core {

namespace {

std::optional<nlohmann::json> fromFile(const std::filesystem::path& path, const std::string& key) {
    auto text = Files::read(path);
    if (!text) return std::nullopt;
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return std::nullopt;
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
