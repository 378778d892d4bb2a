/*
 * Turns core::Json's empty result for bad or refused text into JSON null.
 */
#include "platform/services/JsonReader.h"

#include "platform/core/Json.h"

namespace services {

nlohmann::json JsonReader::parseJson(std::string_view text) {
    return core::Json::read(text).value_or(nullptr);
}

} // namespace services
