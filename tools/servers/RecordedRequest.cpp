/*
 * Lookups over a recorded request: headers are matched without case, params and parts exactly,
 * each returning a match or nothing.
 */
#include "tools/servers/RecordedRequest.h"

#include <strings.h>

namespace standins {

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // Sizes are compared first so strncasecmp covers both whole names; "User" never matches
        // "User-Agent".
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::param(const std::string& key) const {
    auto found = params.find(key);
    if (found == params.end()) return std::nullopt;
    return found->second;
}

const RecordedPart* RecordedRequest::part(std::string_view field) const {
    for (const auto& p : parts) {
        if (p.field == field) return &p;
    }
    return nullptr;
}

} // namespace standins
