#include "platform/services/StandInSetting.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

namespace services {

namespace {

// Names a setting that is set but cannot be read, once per key and value, on
// stderr as a refused settings file is, so that a typo is not taken silently.
void refuse(const std::string& key, const nlohmann::json& value, const char* wanted) {
    static std::mutex mutex;
    static auto* told = new std::set<std::string>();
    // The replace handler keeps invalid UTF-8 inside a text from throwing while the value is
    // dumped.
    const std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
        std::lock_guard lock(mutex);
        // Key and shown value form the remembered pair, so a changed value for the same key is
        // named again.
        if (!told->insert(key + '\n' + shown).second) return;
    }
    core::Log::announce(core::Log::Level::Warn, "settings: " + core::Log::safeText(key) + " is " +
                                                    core::Log::safeText(shown) + ", not " + wanted +
                                                    "; it is not used");
}

} // namespace

std::optional<int> StandInSetting::integer(const std::string& key) {
    auto value = core::Settings::get(key);
    if (!value) return std::nullopt;
    long long n = 0;
    if (value->is_number_unsigned()) {
        // Any value above INT_MAX maps to LLONG_MAX, so the range check refuses it without
        // converting a huge unsigned value to long long.
        n = value->get<uint64_t>() > uint64_t(INT_MAX) ? LLONG_MAX : value->get<long long>();
    } else if (value->is_number_integer()) {
        n = value->get<long long>();
    } else if (value->is_string()) {
        const std::string text = value->get<std::string>();
        char* end = nullptr;
        errno = 0;
        n = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be a number after optional leading blanks and a sign. "42" gives 42,
        // while "", "4x" or "42 " become LLONG_MAX and are refused.
        if (text.empty() || *end != '\0' || errno == ERANGE) n = LLONG_MAX;
    } else {
        // Booleans, floats, arrays and objects are refused too, so 3.5 is named and gives nullopt.
        n = LLONG_MAX;
    }
    if (n < INT_MIN || n > INT_MAX) {
        refuse(key, *value, "a whole number");
        return std::nullopt;
    }
    return static_cast<int>(n);
}

std::optional<double> StandInSetting::number(const std::string& key) {
    auto value = core::Settings::get(key);
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (!value->is_string()) return std::nullopt;
    const std::string text = value->get<std::string>();
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    // Only a leading number is needed, so "2.5s" gives 2.5 and "s" gives nullopt; nothing is
    // named.
    return end != text.c_str() ? std::optional<double>(d) : std::nullopt;
}

std::optional<bool> StandInSetting::boolean(const std::string& key) {
    auto value = core::Settings::get(key);
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    // Any nonzero number is true, e.g. 0.5.
    if (value->is_number()) return value->get<double>() != 0;
    if (!value->is_string()) return std::nullopt;
    std::string text = value->get<std::string>();
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // The text is lowercased first, so "YES" is true, while "on" or "" is false rather than
    // nullopt.
    return text == "true" || text == "yes" || text == "1";
}

std::optional<std::string> StandInSetting::text(const std::string& key) {
    return core::Settings::getString(key);
}

std::optional<nlohmann::json> StandInSetting::structured(const std::string& key) {
    auto value = core::Settings::get(key);
    // A text is parsed as JSON; object and array then check the parsed value's type.
    if (value && value->is_string()) value = core::Json::read(value->get<std::string>());
    return value;
}

std::optional<nlohmann::json> StandInSetting::object(const std::string& key) {
    auto value = structured(key);
    return value && value->is_object() ? value : std::nullopt;
}

std::optional<nlohmann::json> StandInSetting::array(const std::string& key) {
    auto value = structured(key);
    return value && value->is_array() ? value : std::nullopt;
}

} // namespace services
