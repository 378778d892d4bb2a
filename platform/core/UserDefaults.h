#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace core {

// The app's preferences: a JSON object kept in the file "<bundle id>.json"
// in Paths::preferences(), read at first use. Values are what a property
// list holds: texts, numbers, booleans, arrays, dictionaries and dates; a
// date is the tagged object {"$date": seconds since 1970} (see Plist).
//
// The file is compact JSON, read through core::Json.
// Every change is written to the file at once, whole, through a temporary
// file and a rename; `synchronize` only retries a write that failed. A file
// that cannot be parsed is moved aside as "<name>.corrupt" (or
// ".corrupt-2", ...) and the defaults start empty. Thread-safe.
//
// Typed reads answer like the phone: a missing key or a value of a type that
// cannot be read as the asked type gives 0, 0.0, false, nullopt or null.
class UserDefaults {
  public:
    static UserDefaults& standardUserDefaults();
    // Forgets the loaded values: the next use reads the file again, as after
    // a relaunch. For tests.
    static void resetForTesting();

    nlohmann::json objectForKey(const std::string& key); // null when missing
    // Texts; numbers as their text, booleans as "1" and "0".
    std::optional<std::string> stringForKey(const std::string& key);
    // Numbers (toward zero), booleans, a text's leading digits; held within the range.
    int64_t integerForKey(const std::string& key);
    // Numbers, booleans, a text's leading decimal number; always finite: "inf",
    // "nan" and texts past a double's range read 0, and a number past a
    // float's range reads as the largest float of its sign.
    float floatForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    bool boolForKey(const std::string& key);                  // non-zero numbers; texts starting Y/y/T/t/1-9
    nlohmann::json arrayForKey(const std::string& key);       // null unless an array
    nlohmann::json dictionaryForKey(const std::string& key);  // null unless a (non-date) dictionary
    std::optional<double> dateForKey(const std::string& key); // seconds since 1970

    // Stores a value; null removes the key. A value that a property list
    // cannot hold (a null inside it, a non-finite number) or that is nested
    // deeper than the file can be read back with (63 levels) is refused:
    // false, and nothing changes.
    bool setObject(const std::string& key, const nlohmann::json& value);
    void setInteger(const std::string& key, int64_t value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void setDate(const std::string& key, double secondsSince1970);
    void removeObjectForKey(const std::string& key);
    // Stores several values in one write of the file, so that values that
    // belong together reach the disk together or not at all. `values` is an
    // object of key -> value; a null value removes its key. When any value
    // is refused (as by setObject), nothing changes and the answer is false.
    bool setValues(const nlohmann::json& values);

    // True when everything stored is on disk (retrying a failed write).
    bool synchronize();

    std::filesystem::path filePath();

  private:
    UserDefaults() = default;
    void loadLocked();
    void store(const std::string& key, nlohmann::json value);
    bool writeLocked();
    nlohmann::json valueLocked(const std::string& key);

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::filesystem::path path_;
    nlohmann::json values_ = nlohmann::json::object();
};

} // namespace core
