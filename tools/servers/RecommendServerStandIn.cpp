/*
 * Stands in for a recommend server on one LoopbackServer, serving a list path and icon paths. The
 * constructor binds kPath to answer, which refuses malformed requests with 400. Otherwise it
 * returns either a scripted reply or the current app list wrapped in {"code":1000,"data":...}.
 * apps_ and scripted_ are read on server threads and written by setApps and reply, all under
 * mutex_. install and the destructor set and remove an environment variable holding the base URL.
 */
#include "tools/servers/RecommendServerStandIn.h"

#include <cstdlib>

namespace standins {

RecommendServerStandIn::RecommendServerStandIn() {
    // The handler captures this, so answer reads this object's apps_ and scripted_ on server
    // threads.
    server_.handle(kPath, [this](const RecordedRequest& request) { return answer(request); });
}

RecommendServerStandIn::~RecommendServerStandIn() {
    unsetenv("VELNORIT_RECOMMENDSERVER_BASE");
}

void RecommendServerStandIn::install() {
    // Overwrites any earlier value; the destructor unsets it again.
    setenv("VELNORIT_RECOMMENDSERVER_BASE", server_.baseUrl().c_str(), 1);
}

void RecommendServerStandIn::setApps(nlohmann::json apps) {
    std::lock_guard lock(mutex_);
    apps_ = std::move(apps);
    // Clearing scripted_ lets a list set after reply() be served again.
    scripted_.reset();
}

void RecommendServerStandIn::reply(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    scripted_ = std::make_unique<ScriptedReply>(std::move(reply));
}

std::string RecommendServerStandIn::serveIcon(const std::string& name, ImageHostStandIn::Rgb color,
                                              int side) {
    // The label is the first two bytes of name; e.g. serveIcon("DR", color) serves a 120x120 PNG
    // labelled DR at /icons/DR.png.
    server_.reply(
        "/icons/" + name + ".png",
        ScriptedReply(200, ImageHostStandIn::png(side, side, color, name.substr(0, 2)), "image/png"));
    return iconUrl(name);
}

// Every header other than Host must be exactly "User-Agent: iPhone", compared case-sensitively.
// The case-insensitive lookup then requires one to be present, so a request carrying only Host is
// refused.
std::string RecommendServerStandIn::checkListRequest(const RecordedRequest& request) {
    if (request.method != "GET") return "not a GET";
    if (!request.param("projectKey")) return "no projectKey";
    for (const auto& [name, value] : request.headers) {
        if (name == "Host") continue;
        if (name != "User-Agent" || value != "iPhone") return "unexpected header " + name;
    }
    if (request.header("User-Agent") != "iPhone") return "no iPhone user agent";
    return {};
}

ScriptedReply RecommendServerStandIn::answer(const RecordedRequest& request) {
    std::string refused = checkListRequest(request);
    // The check comes before any script, so even a scripted reply only answers a well-formed
    // request.
    if (!refused.empty()) return ScriptedReply(400, refused);
    std::lock_guard lock(mutex_);
    if (scripted_) return *scripted_;
    return ScriptedReply::json(nlohmann::json{{"code", 1000}, {"data", apps_}}.dump());
}

nlohmann::json RecommendServerStandIn::sampleApps(const std::string& ownProjectKey) {
    struct App {
        const char* key;
        const char* name;
        const char* icon;
        ImageHostStandIn::Rgb color;
    };
    const App apps[] = {{"com.corvantis.drumpad", "节拍鼓手", "DR", {236, 120, 64}},
                        {"com.corvantis.wordcards", "单词卡片", "WO", {88, 168, 96}},
                        {"com.corvantis.puzzle", "拼图乐园", "PU", {170, 98, 210}}};
    nlohmann::json list = nlohmann::json::array();
    // Ranks run from 1 in listing order; an own app, when given, gets the next rank, 4.
    int rank = 1;
    for (const App& app : apps)
        list.push_back({{"projectKey", app.key},
                        {"appName", app.name},
                        {"iconUrl", serveIcon(app.icon, app.color)},
                        {"downloadUrl", std::string("https://apps.example/") + app.key},
                        {"rank", rank++}});
    // An empty ownProjectKey leaves the list at the three made-up apps.
    if (!ownProjectKey.empty())
        list.push_back({{"projectKey", ownProjectKey},
                        {"appName", "变声器"},
                        {"iconUrl", serveIcon("VE", {64, 132, 214})},
                        {"downloadUrl", "https://apps.example/velnorit"},
                        {"rank", rank}});
    return list;
}

} // namespace standins
