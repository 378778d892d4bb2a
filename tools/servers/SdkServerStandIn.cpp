/*
 * Puts a LoopbackServer behind the SDK's fixed API paths. The constructor scripts each known path
 * with a 1404 failure envelope; succeed, fail and reply then replace one path's answer.
 */
#include "tools/servers/SdkServerStandIn.h"
#include <cstdlib>

namespace standins {

SdkServerStandIn::SdkServerStandIn() : server_(LoopbackServer::Mode::Http) {
    // Paths outside this list still get the server's plain-text 404, not an envelope.
    for (const char* path :
         {kInstall, kReview, kParameters, kCustomAd, kPlatformConfig, kRecommends, kRecommendsWeb})
        fail(path, 1404, "not scripted");
}

SdkServerStandIn::~SdkServerStandIn() {
    unsetenv("VELNORIT_SDKSERVER_BASE");
}

void SdkServerStandIn::install() {
    setenv("VELNORIT_SDKSERVER_BASE", server_.baseUrl().c_str(), 1);
}

std::string SdkServerStandIn::envelope(const nlohmann::json& data) {
    return nlohmann::json{{"code", 1000}, {"data", data}}.dump();
}

void SdkServerStandIn::succeed(const std::string& path, const nlohmann::json& data) {
    server_.reply(path, ScriptedReply::json(envelope(data)));
}

void SdkServerStandIn::fail(const std::string& path, int code, const std::string& message) {
    server_.reply(path, ScriptedReply::json(nlohmann::json{{"code", code}, {"message", message}}.dump()));
}

void SdkServerStandIn::replyAll(ScriptedReply reply) {
    // kInstall and kRecommendsWeb keep whatever they were scripted with.
    for (const char* path : {kReview, kParameters, kCustomAd, kPlatformConfig, kRecommends})
        server_.reply(path, reply);
}

std::vector<std::string> SdkServerStandIn::paths() const {
    std::vector<std::string> out;
    // Includes requests to unscripted paths, in arrival order.
    for (const auto& r : server_.requests())
        out.push_back(r.path);
    return out;
}

} // namespace standins
