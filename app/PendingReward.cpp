/*
 * Keeps a single pending reward in three globals (key, points and scheme); each set replaces the
 * previous one entirely. rateAt records the rating award only when the rating page actually
 * opened. pointsFromOutside turns an outside JSON number or numeric text into whole points between
 * 1 and CommentSlove::kMaxBalance.
 */
#include "app/PendingReward.h"

#include "app/CommentSlove.h"
#include "app/WebAddress.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

std::string pendingRewardKey;
int pendingRewardPoints = 0;
std::string pendingRewardScheme;

void PendingReward::set(const std::string& key, int points, const std::string& scheme) {
    pendingRewardKey = key;
    pendingRewardPoints = points;
    pendingRewardScheme = scheme;
}

void PendingReward::rateAt(const std::string& url) {
    // A page that fails to open leaves the earlier pending reward untouched.
    if (WebAddress::open(url)) set(kRatingKey, kRatingPoints, "");
}

namespace {

// The leading decimal number of a text ("  12.5 points" -> 12.5); nullopt
// when it does not start with one. Only plain decimals: no hex, exponent,
// "inf" or "nan".
std::optional<double> leadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    bool whole = i > digits;
    if (i < text.size() && text[i] == '.') {
        size_t frac = ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        whole = whole || i > frac;
    }
    // A lone sign or dot, such as "-" or ".", has no digits and is refused; ".5" and "5." are
    // accepted.
    if (!whole) return std::nullopt;
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

} // namespace

std::optional<int> PendingReward::pointsFromOutside(const nlohmann::json& value) {
    std::optional<double> number;
    if (value.is_number() && !value.is_boolean())
        number = value.get<double>();
    else if (value.is_string())
        number = leadingNumber(value.get<std::string>());
    if (!number || !std::isfinite(*number)) return std::nullopt;
    double whole = std::trunc(*number);
    // Truncation happens before the range check, so 0.9 becomes 0 and is refused, while "12.9 pts"
    // gives 12.
    if (whole < 1 || whole > double(CommentSlove::kMaxBalance)) return std::nullopt;
    return static_cast<int>(whole);
}
