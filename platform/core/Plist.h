#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Property lists as json values. Dictionaries become objects, arrays arrays,
// strings, integers, reals and booleans the matching json values. The two
// types json lacks are tagged objects: a date is {"$date": seconds since
// 1970} and data is {"$data": "<base64>"}. Nothing here throws.
class Plist {
  public:
    // Reads an XML or binary property list; nullopt when the bytes are neither.
    static std::optional<nlohmann::json> parse(std::string_view bytes);
    static std::optional<nlohmann::json> readFile(const std::filesystem::path& path);

    // An XML property list of the value; nullopt when it holds a null.
    static std::optional<std::string> toXml(const nlohmann::json& value);
    static bool writeXmlFile(const std::filesystem::path& path, const nlohmann::json& value);

    static nlohmann::json makeDate(double secondsSince1970);
    // The seconds of a tagged date; nullopt for any other value.
    static std::optional<double> dateOf(const nlohmann::json& value);
    static nlohmann::json makeData(std::string_view bytes);
    static std::optional<std::string> dataOf(const nlohmann::json& value);
};

} // namespace core
