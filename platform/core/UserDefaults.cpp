#include "platform/core/UserDefaults.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Plist.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace core {

namespace {

using json = nlohmann::json;

const char* kDefaultIdentifier = "com.corvantis.velnorit";

// The file's own object is one level, so a value may be one level less
// deep than what the reading accepts, and the file always reads back.
constexpr int kMaxValueDepth = Json::kMaxDepth - 1;
// The file holds every value; it may be larger than one reply.
constexpr size_t kMaxFileBytes = 64u << 20;

// Whether a property list can hold the value. `depth` counts the containers
// around it; the walk stops at the limit, so it never runs deep.
bool storable(const json& v, int depth = 0) {
    switch (v.type()) {
    case json::value_t::null:
    case json::value_t::binary:
    case json::value_t::discarded:
        return false;
    case json::value_t::number_float:
        return std::isfinite(v.get<double>());
    case json::value_t::array:
    case json::value_t::object:
        if (depth >= kMaxValueDepth) return false;
        for (const auto& item : v)
            if (!storable(item, depth + 1)) return false;
        return true;
    default:
        return true;
    }
}

// The leading number of a text, as the phone reads it ("12abc" -> 12, "abc" -> 0).
double leadingNumber(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    return end == s || !std::isfinite(v) ? 0.0 : v;
}

int64_t truncated(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Blanks, an optional sign and leading zeros are skipped; then Y, y, T, t or
// a digit 1-9 means true.
bool textIsTrue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<double> asNumber(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number_integer()) return static_cast<double>(v.get<int64_t>());
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return leadingNumber(v.get<std::string>());
    return std::nullopt;
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    // Never destroyed: workers may still write while the process exits.
    static auto* instance = new UserDefaults();
    return *instance;
}

void UserDefaults::resetForTesting() {
    auto& d = standardUserDefaults();
    std::lock_guard lock(d.mutex_);
    d.loaded_ = false;
    d.dirty_ = false;
    d.path_.clear();
    d.values_ = json::object();
}

void UserDefaults::loadLocked() {
    if (loaded_) return;
    loaded_ = true;
    std::string id = Bundle::mainBundle().infoString("CFBundleIdentifier").value_or(kDefaultIdentifier);
    std::filesystem::path file;
    if (!Paths::joinPiece(Paths::preferences(), id + ".json", file))
        file = Paths::preferences() / (std::string(kDefaultIdentifier) + ".json");
    path_ = file;
    values_ = json::object();
    auto text = Files::read(path_);
    if (!text) return;
    auto doc = Json::read(*text, kMaxFileBytes);
    if (doc && doc->is_object()) {
        values_ = std::move(*doc);
        return;
    }
    // Keep the unreadable file for inspection and start afresh.
    auto aside = path_;
    aside += ".corrupt";
    for (int n = 2; Files::exists(aside); ++n) {
        aside = path_;
        aside += ".corrupt-" + std::to_string(n);
    }
    Files::rename(path_, aside);
    Log::warn("user defaults: unreadable preferences file moved to " + aside.filename().string());
}

bool UserDefaults::writeLocked() {
    Files::createFolder(path_.parent_path());
    dirty_ = !Files::writeAtomic(path_, Json::write(values_));
    if (dirty_) Log::warn("user defaults: could not write " + path_.filename().string());
    return !dirty_;
}

json UserDefaults::valueLocked(const std::string& key) {
    loadLocked();
    auto it = values_.find(key);
    return it == values_.end() ? json() : *it;
}

void UserDefaults::store(const std::string& key, json value) {
    std::lock_guard lock(mutex_);
    loadLocked();
    values_[key] = std::move(value);
    writeLocked();
}

json UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    return valueLocked(key);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    auto v = objectForKey(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

int64_t UserDefaults::integerForKey(const std::string& key) {
    auto v = objectForKey(key);
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) return truncated(static_cast<double>(v.get<uint64_t>()));
    return truncated(asNumber(v).value_or(0.0));
}

float UserDefaults::floatForKey(const std::string& key) {
    return static_cast<float>(doubleForKey(key));
}

double UserDefaults::doubleForKey(const std::string& key) {
    return asNumber(objectForKey(key)).value_or(0.0);
}

bool UserDefaults::boolForKey(const std::string& key) {
    auto v = objectForKey(key);
    if (v.is_string()) return textIsTrue(v.get<std::string>());
    return asNumber(v).value_or(0.0) != 0.0;
}

json UserDefaults::arrayForKey(const std::string& key) {
    auto v = objectForKey(key);
    return v.is_array() ? v : json();
}

json UserDefaults::dictionaryForKey(const std::string& key) {
    auto v = objectForKey(key);
    return v.is_object() && !Plist::dateOf(v) && !Plist::dataOf(v) ? v : json();
}

std::optional<double> UserDefaults::dateForKey(const std::string& key) {
    return Plist::dateOf(objectForKey(key));
}

bool UserDefaults::setObject(const std::string& key, const json& value) {
    if (value.is_null()) {
        removeObjectForKey(key);
        return true;
    }
    if (!storable(value)) return false;
    store(key, value);
    return true;
}

void UserDefaults::setInteger(const std::string& key, int64_t value) {
    store(key, value);
}
void UserDefaults::setFloat(const std::string& key, float value) {
    setDouble(key, value);
}
void UserDefaults::setDouble(const std::string& key, double value) {
    store(key, std::isfinite(value) ? value : 0.0);
}
void UserDefaults::setBool(const std::string& key, bool value) {
    store(key, value);
}
void UserDefaults::setDate(const std::string& key, double secondsSince1970) {
    store(key, Plist::makeDate(std::isfinite(secondsSince1970) ? secondsSince1970 : 0.0));
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (values_.erase(key) > 0) writeLocked();
}

bool UserDefaults::setValues(const json& values) {
    if (!values.is_object()) return false;
    for (const auto& value : values)
        if (!value.is_null() && !storable(value)) return false;
    std::lock_guard lock(mutex_);
    loadLocked();
    for (const auto& [key, value] : values.items()) {
        if (value.is_null())
            values_.erase(key);
        else
            values_[key] = value;
    }
    writeLocked();
    return true;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return dirty_ ? writeLocked() : true;
}

std::filesystem::path UserDefaults::filePath() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return path_;
}

} // namespace core
