#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standins {

// One part of a multipart body; a text field has an empty file name.
struct RecordedPart {
    std::string field;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// A request as the loopback server received it.
struct RecordedRequest {
    std::string method;
    std::string path;                                         // decoded, without the query
    std::string target;                                       // path and query exactly as sent
    std::string query;                                        // the raw text after '?', empty when none
    std::multimap<std::string, std::string> params;           // decoded query pairs
    std::vector<std::pair<std::string, std::string>> headers; // as sent (Host included)
    std::string body;                                         // empty for a multipart body
    std::vector<RecordedPart> parts;                          // multipart body

    // First header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> param(const std::string& key) const;
    const RecordedPart* part(std::string_view field) const;
};

} // namespace standins
