#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace services {

// Parses JSON text from outside without throwing, through core::Json
// (size and depth capped).
class JsonReader {
  public:
    // The parsed value; null when the text is not JSON or is refused.
    static nlohmann::json parseJson(std::string_view text);
};

} // namespace services
