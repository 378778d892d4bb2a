#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace services {

// How a stand-in reads the answer it is configured to give from the
// settings (bundle, home file, environment: see core::Settings). An
// environment variable is always a text, so numbers and JSON values are
// also taken from a text that holds one.
class StandInSetting {
  public:
    // A whole number in the range of int, or a text holding only one; nullopt
    // otherwise, and a value that is set but is no such number is named on
    // stderr (once).
    static std::optional<int> integer(const std::string& key);
    // A number, or a text starting with one; nullopt otherwise.
    static std::optional<double> number(const std::string& key);
    // A boolean, a number (not 0: true) or a text: "true", "yes" or "1" in
    // any case are true, any other text false; nullopt when none is set.
    static std::optional<bool> boolean(const std::string& key);
    // A text (a number as its text); nullopt otherwise.
    static std::optional<std::string> text(const std::string& key);
    // A JSON object, or a text holding one; nullopt otherwise.
    static std::optional<nlohmann::json> object(const std::string& key);
    // A JSON array, or a text holding one; nullopt otherwise.
    static std::optional<nlohmann::json> array(const std::string& key);

  private:
    static std::optional<nlohmann::json> structured(const std::string& key);
};

} // namespace services
