#pragma once
#include "platform/core/HttpResponse.h"
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Reads the SDK server's reply envelope {"code", "data", "message"}.
class TolvekSDKServerReply {
  public:
    // Decides, as each element of a list "data" is read, whether it is kept.
    using Keep = std::function<bool(const nlohmann::json& element)>;

    // The "data" of a success when it has the type the kind expects; nullopt
    // otherwise. A failure code with a text message is logged with the kind's
    // place text; every other failure is dropped silently. With `keep`, a
    // list is cut while it is read: only the elements `keep` takes are
    // built into it, an element holding more than kMaxElementValues values
    // is dropped, and of the envelope only "code", "data" and "message" are read.
    static std::optional<nlohmann::json> dataOf(const core::HttpResponse& response, int type,
                                                const Keep& keep = {});
    // "TolvekSDKServerError:{...}" log line.
    static void reportError(long code, const std::string& reason, const std::string& place);
    // Place text of a kind for the failure log; empty for kinds that never log.
    static std::string placeOf(int type);

    static constexpr size_t kMaxElementValues = 1000;
};
