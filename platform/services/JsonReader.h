#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace services {

// Parses JSON text without throwing.
class JsonReader {
  public:
    // The parsed value; null (discarded) when the text is not JSON.
    static nlohmann::json parseJson(std::string_view text);
};

} // namespace services
