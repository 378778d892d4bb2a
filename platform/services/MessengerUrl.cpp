#include "platform/services/MessengerUrl.h"

#include "platform/core/Http.h"

#include <algorithm>
#include <cctype>

namespace services {
namespace {

std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits decodes, so "%4" or "%zz" stays literal; '+'
        // becomes a space.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

} // namespace

std::string MessengerUrl::text() const {
    std::string out = scheme + "://" + host;
    char sep = '?';
    for (const auto& [k, v] : query) {
        out += sep + core::Http::percentEncode(k) + "=" + core::Http::percentEncode(v);
        sep = '&';
    }
    return out;
}

std::optional<MessengerUrl> MessengerUrl::parse(const std::string& text) {
    auto colon = text.find("://");
    // A text starting with "://" has no scheme and is refused too.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    MessengerUrl url;
    url.scheme = text.substr(0, colon);
    std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string rest = text.substr(colon + 3);
    auto q = rest.find('?');
    url.host = rest.substr(0, q);
    if (q == std::string::npos) return url;
    std::string query = rest.substr(q + 1);
    size_t start = 0;
    while (start <= query.size()) {
        auto amp = query.find('&', start);
        std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // Empty pairs from "&&" or a trailing '&' are skipped. A key without '=' maps to an empty
        // value, and a repeated key keeps its last value.
        if (!pair.empty()) {
            auto eq = pair.find('=');
            url.query[percentDecode(pair.substr(0, eq))] =
                eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1));
        }
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return url;
}

// A missing key reads as empty, the same as a key given without a value.
std::string MessengerUrl::value(const std::string& key) const {
    auto it = query.find(key);
    return it == query.end() ? "" : it->second;
}

} // namespace services
