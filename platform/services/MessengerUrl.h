#pragma once

#include <map>
#include <optional>
#include <string>

namespace services {

// The URLs a messenger opens in the app: "SCHEME://HOST?k=v&k=v" with
// percent-encoded values.
struct MessengerUrl {
    std::string scheme; // lower case
    std::string host;
    std::map<std::string, std::string> query;

    std::string text() const;
    // nullopt when the text has no "scheme://".
    static std::optional<MessengerUrl> parse(const std::string& text);
    std::string value(const std::string& key) const;
};

} // namespace services
