#pragma once
#include "tools/servers/LoopbackServer.h"
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace standins {

// A loopback SDK server (plain HTTP). Every request path answers with the
// reply envelope, scripted per test; unscripted paths answer a failure code.
// `install` points the SDK's "sdkServer.base" setting at it.
class SdkServerStandIn {
  public:
    static constexpr const char* kInstall = "/customAdActive/";
    static constexpr const char* kReview = "/api/getAuditSwitch/";
    static constexpr const char* kParameters = "/api/getParameters/";
    static constexpr const char* kCustomAd = "/api/getCustomAd/";
    static constexpr const char* kPlatformConfig = "/api/getPlatformAdConfig/";
    static constexpr const char* kRecommends = "/api/getRecommends/";
    static constexpr const char* kRecommendsWeb = "/api/getRecommendsWeb/";

    SdkServerStandIn();
    ~SdkServerStandIn();
    void install();

    // {"code": 1000, "data": data}
    void succeed(const std::string& path, const nlohmann::json& data);
    // {"code": code, "message": message}
    void fail(const std::string& path, int code, const std::string& message);
    void reply(const std::string& path, ScriptedReply reply) { server_.reply(path, std::move(reply)); }
    // The same reply for the five start-up fetches.
    void replyAll(ScriptedReply reply);

    // Request paths in the order received.
    std::vector<std::string> paths() const;
    LoopbackServer& server() { return server_; }
    std::string baseUrl() const { return server_.baseUrl(); }

    static std::string envelope(const nlohmann::json& data);

  private:
    LoopbackServer server_;
};

} // namespace standins
