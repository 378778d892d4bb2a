/*
 * Serves the video and normal ad paths on an HTTPS loopback server, answering each request from a
 * mutex-guarded shared state that holds the scripted replies, the credential pair and a count of
 * refusals. Until install copies the pair from the settings, every request is refused with 401 and
 * counted. After that, matching headers get the path's reply, which stays 404 until reply replaces
 * it. install also exports the server's base URL and CA file into the environment, and the
 * destructor removes them again.
 */
#include "tools/servers/AdServerStandIn.h"
#include "platform/core/Settings.h"
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace standins {

struct AdServerStandIn::State {
    std::mutex mutex;
    std::map<std::string, ScriptedReply> replies;
    size_t rejected = 0;
    std::optional<std::string> user, pwd;
};

AdServerStandIn::AdServerStandIn() : state_(std::make_shared<State>()), server_(LoopbackServer::Mode::Https) {
    for (const char* path : {kVideo, kNormal}) {
        state_->replies[path] = ScriptedReply(404, "");
        // Each handler holds its own reference to the state, so it never reads through this
        // object's address.
        server_.handle(path, [state = state_, path = std::string(path)](const RecordedRequest& r) {
            std::lock_guard lock(state->mutex);
            if (!state->user || !state->pwd || r.header("aduser") != state->user ||
                r.header("adpwd") != state->pwd) {
                ++state->rejected;
                return ScriptedReply(401, "");
            }
            return state->replies[path];
        });
    }
}

AdServerStandIn::~AdServerStandIn() {
    unsetenv("VELNORIT_ADSERVER_BASE");
    unsetenv("VELNORIT_ADSERVER_CAFILE");
}

void AdServerStandIn::install() {
    {
        // The pair the deployment settings hold now, read from the same bundle the
        // client reads; a test that changes them afterwards is refused.
        std::lock_guard lock(state_->mutex);
        state_->user = core::Settings::getString("adServer.aduser");
        state_->pwd = core::Settings::getString("adServer.adpwd");
    }
    setenv("VELNORIT_ADSERVER_BASE", server_.baseUrl().c_str(), 1);
    setenv("VELNORIT_ADSERVER_CAFILE", server_.caFile().c_str(), 1);
}

void AdServerStandIn::reply(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->replies[path] = std::move(reply);
}

std::vector<std::string> AdServerStandIn::paths() const {
    std::vector<std::string> out;
    for (const auto& r : server_.requests())
        out.push_back(r.path);
    return out;
}

size_t AdServerStandIn::rejectedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->rejected;
}

} // namespace standins
