#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// Why a request produced no reply. An HTTP error status is still a reply.
// Redirect: the server sent the request to another scheme, host or port.
enum class HttpError { None, Timeout, Connect, TooLarge, BadUrl, Redirect, Other };

struct HttpResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers; // of the final reply, in order
    std::string body;
    HttpError error = HttpError::None;
    std::string message; // what went wrong, naming no server; empty on success

    bool ok() const { return error == HttpError::None; }
    // First header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

} // namespace core
