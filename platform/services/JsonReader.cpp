#include "platform/services/JsonReader.h"

namespace services {

nlohmann::json JsonReader::parseJson(std::string_view text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return nullptr;
    return value;
}

} // namespace services
