#pragma once
#include "tools/servers/LoopbackServer.h"
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace standins {

// A loopback ad server over HTTPS with the test certificate. "/fetchVideoData"
// and "/newAPI" answer their scripted reply only when the "aduser"/"adpwd"
// header pair matches the deployment settings as they are at `install` (401
// otherwise). `install`, called once the test's bundle is in place, also points
// "adServer.base" and "adServer.caFile" at it.
class AdServerStandIn {
  public:
    static constexpr const char* kVideo = "/fetchVideoData";
    static constexpr const char* kNormal = "/newAPI";

    AdServerStandIn();
    ~AdServerStandIn();
    void install();

    void reply(const std::string& path, ScriptedReply reply);
    void replyJson(const std::string& path, const nlohmann::json& body) {
        reply(path, ScriptedReply::json(body.dump()));
    }

    std::vector<std::string> paths() const;
    size_t rejectedCount() const;
    LoopbackServer& server() { return server_; }

  private:
    struct State;
    std::shared_ptr<State> state_;
    LoopbackServer server_;
};

} // namespace standins
