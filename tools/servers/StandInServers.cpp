#include "tools/servers/StandInServers.h"

#include "platform/core/Settings.h"

#include <cstdlib>
#include <map>

using nlohmann::json;

namespace standins {

namespace {

constexpr const char* kVideoIdA = "STANDIN-A";
constexpr const char* kVideoIdB = "STANDIN-B";

// Both video networks, half the plays each.
json platformConfig() {
    // Each network gets ratio 50, so the two entries split plays evenly, and one configuration
    // object whose value is the placement ID.
    auto network = [](const char* key, const char* id) {
        return json{{"adPlatformKey", key}, {"ratio", 50}, {"configuration", {{{"value", id}}}}};
    };
    return json::array(
        {{{"sceneKey", "crv_Video"},
          {"platformAdRatios", {network("VungleVideo", kVideoIdA), network("Unity3dVideo", kVideoIdB)}}}});
}

// "PATH xN" for each path asked, in first-asked order.
std::string requestCounts(const LoopbackServer& server) {
    std::vector<std::string> order;
    std::map<std::string, int> counts;
    // The post-increment compares the old count, so a path joins order only on its first request;
    // requests /a, /b, /a give "/a x2, /b x1".
    for (const auto& r : server.requests())
        if (counts[r.path]++ == 0) order.push_back(r.path);
    std::string text;
    for (const auto& path : order)
        text += (text.empty() ? "" : ", ") + path + " x" + std::to_string(counts[path]);
    // A server that got no requests reads as "nothing" rather than an empty string.
    return text.empty() ? "nothing" : text;
}

// A small web page with a title and a few lines of text.
std::string webPage(const std::string& title, const std::vector<std::string>& lines) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
                       title + "</title></head>\n<body><h1>" + title + "</h1>\n";
    for (const auto& line : lines)
        html += "<p>" + line + "</p>\n";
    return html + "</body></html>\n";
}

} // namespace

StandInServers::StandInServers() {
    // isInReviewing 0 keeps the app out of review mode; the parameters endpoint answers with an
    // empty list.
    sdkServer_.succeed(SdkServerStandIn::kReview, {{"isInReviewing", 0}});
    sdkServer_.succeed(SdkServerStandIn::kParameters, json::array());
    sdkServer_.succeed(SdkServerStandIn::kCustomAd,
                       {{"showType", 1},
                        {"title", "节拍大师"},
                        {"content", "跟着节拍敲出你的歌"},
                        {"jumpUrl", "https://apps.example/M"},
                        {"image", imageHost_.servePng("/ads/custom.png", 640, 960, {236, 120, 64}, "AD")},
                        {"projectKey", "com.corvantis.drumpad"}});
    sdkServer_.succeed(SdkServerStandIn::kRecommends, imageHost_.sampleRecommends());
    sdkServer_.succeed(SdkServerStandIn::kPlatformConfig, platformConfig());
    sdkServer_.succeed(SdkServerStandIn::kInstall, json::object());

    adServer_.replyJson(
        AdServerStandIn::kVideo,
        {{"status", 1}, {"percentage", 100}, {"VideoAdData", {{"vungle", kVideoIdA}, {"u3d", kVideoIdB}}}});
    adServer_.replyJson(AdServerStandIn::kNormal, {{"ADswitch", 0}});

    recommendServer_.setApps(recommendServer_.sampleApps());

    // The score is sent as text, so 50 becomes "50".
    json offer = {{"id", kOfferScheme},
                  {"name", kOfferName},
                  {"summary", "跑得越远，奖励越多"},
                  {"score", std::to_string(kOfferPoints)},
                  {"icon", imageHost_.servePng("/offers/starrun.png", 120, 120, {231, 96, 62}, "SR")},
                  {"downloadUrl", "https://apps.velnorit.invalid/app/starrun"}};
    const std::string html = "text/html; charset=utf-8";
    std::string about =
        imageHost_.serve("/about.html",
                         webPage("关于 Velnorit", {"Velnorit 是一款变声软件：按住说话，选一种声音，"
                                                   "发给微信和 QQ 好友。",
                                                   "版本 1.0"}),
                         html);
    std::string store = imageHost_.serve(
        "/store.html", webPage("Velnorit - 应用商店", {"喜欢 Velnorit 吗？给我们打个五星好评吧！"}), html);
    // moreProduct holds {"stories":[offer]} serialized to a JSON string, not a nested object; the
    // two page entries are the URLs the image host returned.
    onlineParams_ = {{"reviewSwitch", "0"},
                     {"moreProduct", json{{"stories", {offer}}}.dump()},
                     {"aboutUrl1.0", about},
                     {"AppStoreAddress", store},
                     {"shareText", kShareText}};
}

std::vector<std::pair<std::string, std::string>> StandInServers::environment() {
    std::vector<std::pair<std::string, std::string>> settings = {
        {"fileServer.base", fileServer_.baseUrl()},
        {"sdkServer.base", sdkServer_.baseUrl()},
        {"adServer.base", adServer_.server().baseUrl()},
        {"adServer.caFile", adServer_.server().caFile()},
        {"recommendServer.base", recommendServer_.baseUrl()},
        {"analytics.onlineParams", onlineParams_.dump()},
    };
    // Keys are rewritten in place from setting names to their environment variable names.
    for (auto& [key, value] : settings)
        key = core::Settings::environmentName(key);
    return settings;
}

void StandInServers::install() {
    // Every server is installed before environment() reads base URLs and the CA file.
    fileServer_.install();
    sdkServer_.install();
    adServer_.install();
    recommendServer_.install();
    // The overwrite flag 1 replaces any value already set in this process.
    for (const auto& [name, value] : environment())
        setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> StandInServers::summary() {
    // The file server reports only its upload count; the others list request paths through
    // requestCounts.
    return {
        "file server: " + std::to_string(fileServer_.uploads().size()) + " upload(s)",
        "SDK server: " + requestCounts(sdkServer_.server()),
        "SDK image host: " + requestCounts(imageHost_.server()),
        "ad server: " + requestCounts(adServer_.server()),
        "recommend server: " + requestCounts(recommendServer_.server()),
    };
}

} // namespace standins
