#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace core {

// Deployment configuration: server addresses, application keys and ids,
// secrets. Three layers, later ones winning:
//   1. "Settings.json" in the main bundle (a flat JSON object of dotted keys),
//   2. "Settings.json" in the app's home folder (same form),
//   3. environment variables: "VELNORIT_" followed by the key in upper case
//      with every character other than a letter or digit turned into "_"
//      ("fileServer.base" -> VELNORIT_FILESERVER_BASE). An environment value
//      is a text.
// A file is read once and again only when it changes (it is looked at,
// not read, at every call), so changes show at once. A file that is not a
// JSON object of at most 1 MiB (its size is checked before it is read), or
// anything but a file in its place (a folder, a pipe, a device, a link that
// leads nowhere), is left out, and said so once on stderr and in the log,
// naming it. A link to a file is read as the file. Values are secrets as far as logging goes:
// nothing here logs them, and callers must not.
class Settings {
  public:
    // The value for the key; nullopt when no layer has it.
    static std::optional<nlohmann::json> get(const std::string& key);
    // A text value (a number is given as its text); nullopt otherwise.
    static std::optional<std::string> getString(const std::string& key);
    static std::string environmentName(const std::string& key);
};

} // namespace core
