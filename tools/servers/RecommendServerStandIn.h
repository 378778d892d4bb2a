#pragma once

#include "tools/servers/ImageHostStandIn.h"
#include "tools/servers/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standins {

// A loopback stand-in of the legacy cross-promotion server (plain HTTP).
// "/api/recommend/get_recommends" answers {"code": 1000, "data": apps} to a
// GET with a "projectKey" query and the single "User-Agent: iPhone" header,
// and 400 to any other request; the apps' icons are PNGs served by the same
// host under "/icons/". Needs no test framework, so a tool can run it too.
// `install` points the "recommendServer.base" setting at it.
class RecommendServerStandIn {
  public:
    static constexpr const char* kPath = "/api/recommend/get_recommends";

    RecommendServerStandIn();
    ~RecommendServerStandIn();
    void install();

    // The apps listed in "data", as they are sent.
    void setApps(nlohmann::json apps);
    // Any other answer on the list's path (a failure, a broken body); setApps
    // goes back to the list.
    void reply(ScriptedReply reply);
    // Serves a square PNG icon at "/icons/NAME.png"; returns its URL.
    std::string serveIcon(const std::string& name, ImageHostStandIn::Rgb color, int side = 120);
    std::string iconUrl(const std::string& name) const {
        return server_.baseUrl() + "/icons/" + name + ".png";
    }

    // Three made-up apps of the maker with icons served here, each with
    // members of its own beside "iconUrl" and "projectKey"; with
    // `ownProjectKey` a fourth item for that app.
    nlohmann::json sampleApps(const std::string& ownProjectKey = {});

    std::vector<RecordedRequest> listRequests() const { return server_.requestsTo(kPath); }
    size_t iconRequests(const std::string& name) const {
        return server_.requestsTo("/icons/" + name + ".png").size();
    }
    std::string baseUrl() const { return server_.baseUrl(); }
    LoopbackServer& server() { return server_; }

    // Why a list request is refused; empty when it is as the client must send it.
    static std::string checkListRequest(const RecordedRequest& request);

  private:
    ScriptedReply answer(const RecordedRequest& request);

    LoopbackServer server_;
    std::mutex mutex_;
    nlohmann::json apps_ = nlohmann::json::array();
    std::unique_ptr<ScriptedReply> scripted_;
};

} // namespace standins
