/*
 * Turns a messenger's answer into sent, cancelled or failed. WeChat is judged by its numeric error
 * code, and QQ by its result text parsed with resultCode.
 */
#include "app/SendOutcome.h"

#include <cctype>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::optional<long long> SendOutcome::resultCode(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // The sign is noted before it is skipped: " -4\n" trims to "-4", reads 4 and returns -4.
    const bool negative = begin < end && text[begin] == '-';
    if (begin < end && (text[begin] == '-' || text[begin] == '+')) ++begin;
    // Up to 18 digits fit a long long; no code the app knows is that long.
    if (begin == end || end - begin > 18) return std::nullopt;
    long long value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

SendOutcome::Kind SendOutcome::of(const services::MessengerResponse& response) {
    if (response.messenger == services::Messenger::WeChat) {
        if (response.errCode == 0) return Kind::Sent;
        return response.errCode == -2 ? Kind::Cancelled : Kind::Failed;
    }
    const auto code = resultCode(response.result);
    // A nullopt code equals neither 0 nor -4, so an unparsable result counts as Failed.
    if (code == 0) return Kind::Sent;
    return code == -4 ? Kind::Cancelled : Kind::Failed;
}
