#include "shell/LastRunDate.h"

#include "platform/core/Json.h"
#include "platform/core/Plist.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The cap the app reads its defaults file with.
constexpr size_t kMaxDefaultsBytes = 64u << 20;

} // namespace

std::optional<double> LastRunDate::in(const std::filesystem::path& defaultsFile) {
    auto values = core::Json::readFile(defaultsFile, kMaxDefaultsBytes);
    if (!values || !values->is_object()) return std::nullopt;
    std::optional<double> latest;
    // Dates sit at any depth (a list of dictionaries holds them too); the
    // reading capped the depth, and the walk keeps its own stack.
    std::vector<const nlohmann::json*> left = {&*values};
    while (!left.empty()) {
        const nlohmann::json* value = left.back();
        left.pop_back();
        if (auto date = core::Plist::dateOf(*value)) {
            if (std::isfinite(*date)) latest = std::max(latest.value_or(*date), *date);
        } else if (value->is_structured()) {
            for (const auto& item : *value)
                left.push_back(&item);
        }
    }
    return latest;
}
