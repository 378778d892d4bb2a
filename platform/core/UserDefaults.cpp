#include "platform/core/UserDefaults.h"

#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Plist.h"

#include <algorithm>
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

size_t skipBlanks(const std::string& text, size_t i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

size_t skipDigits(const std::string& text, size_t i) {
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// The leading decimal number of a text, as the phone reads it ("12abc" -> 12,
// "2.5e3x" -> 2500, "abc" -> 0). Hex, "inf" and "nan" are no numbers there,
// and one past the double's range ("1e999") reads as 0.
double leadingNumber(const std::string& text) {
    size_t start = skipBlanks(text, 0), i = start;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t end = skipDigits(text, i);
    bool digits = end > i;
    if (end < text.size() && text[end] == '.') {
        size_t fraction = skipDigits(text, end + 1);
        digits = digits || fraction > end + 1;
        end = fraction;
    }
    if (!digits) return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        size_t exponent = skipDigits(text, e);
        if (exponent > e) end = exponent;
    }
    double v = std::strtod(text.substr(start, end - start).c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// The leading whole number of a text, as the phone reads it ("12abc" -> 12,
// "2.5e3" -> 2, "abc" -> 0), held within the integer's range.
int64_t leadingInteger(const std::string& text) {
    static_assert(sizeof(long long) == sizeof(int64_t));
    return std::strtoll(text.c_str(), nullptr, 10); // base 10 only; clamps on overflow
}

// Toward zero, held within the integer's range (2^63 is the first double past it).
int64_t truncated(double v) {
    constexpr double kPast = 9223372036854775808.0;
    if (!std::isfinite(v)) return 0;
    if (v >= kPast) return std::numeric_limits<int64_t>::max();
    if (v <= -kPast) return std::numeric_limits<int64_t>::min();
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

// The JSON reader keeps every whole number from 0 up as unsigned, and
// is_number_integer() holds for those too: they are asked for first, or one
// past INT64_MAX would read as negative.
std::optional<double> asNumber(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number_unsigned()) return static_cast<double>(v.get<uint64_t>());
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
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number()) return v.dump();
    return std::nullopt;
}

int64_t UserDefaults::integerForKey(const std::string& key) {
    auto v = objectForKey(key);
    // Whole numbers exactly, beyond what a double holds; past INT64_MAX held there.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        constexpr auto kMax = std::numeric_limits<int64_t>::max();
        return u > uint64_t(kMax) ? kMax : int64_t(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_string()) return leadingInteger(v.get<std::string>());
    return truncated(asNumber(v).value_or(0.0));
}

// A number past the float's range reads as the largest float of its sign,
// not as infinity.
float UserDefaults::floatForKey(const std::string& key) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(doubleForKey(key), -kMax, kMax));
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
