#pragma once
#include "platform/core/HttpResponse.h"
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Reads the SDK server's reply envelope {"code", "data", "message"}.
class TolvekSDKServerReply {
  public:
    // The "data" of a success when it has the type the kind expects; nullopt
    // otherwise. A failure code with a text message is logged with the kind's
    // place text; every other failure is dropped silently.
    static std::optional<nlohmann::json> dataOf(const core::HttpResponse& response, int type);
    // "TolvekSDKServerError:{...}" log line.
    static void reportError(long code, const std::string& reason, const std::string& place);
    // Place text of a kind for the failure log; empty for kinds that never log.
    static std::string placeOf(int type);
};
