#pragma once

#include "tools/servers/AdServerStandIn.h"
#include "tools/servers/FileServerStandIn.h"
#include "tools/servers/ImageHostStandIn.h"
#include "tools/servers/RecommendServerStandIn.h"
#include "tools/servers/SdkServerStandIn.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace standins {

// Every server the app and its SDK reach, as loopback stand-ins answering
// with sample data, for trying the whole app and for end-to-end tests:
//   - the file server (uploads served back from where the reply says),
//   - the SDK server: out of review, an ad the app draws itself, the
//     cross-promotion list with pictures on its own image host, both video
//     networks in the platform configuration, the install report,
//   - the ad server over HTTPS with a certificate made at start: the video
//     configuration switched on, the mediation one off,
//   - the legacy recommend server with three apps,
//   - the analytics SDK's online parameters: the promotion button shown
//     ("reviewSwitch" "0"), one offer in "moreProduct", the About page and
//     the store page (small pages on the image host) and the share text.
// The settings that point the app here are `environment()`; `install` also
// sets them in this process.
class StandInServers {
  public:
    // The offer of "moreProduct": its URL scheme, name and points.
    static constexpr const char* kOfferScheme = "starrun";
    static constexpr const char* kOfferName = "星际快跑";
    static constexpr int kOfferPoints = 50;
    // The text the More screen shares.
    static constexpr const char* kShareText =
        "我在用 Velnorit 变声，录一句话就能变成各种好玩的声音，快来试试吧！";

    StandInServers();

    // Setting variables (VELNORIT_...) and their values.
    std::vector<std::pair<std::string, std::string>> environment();
    // Sets them in this process's environment; the ad server takes its
    // credentials from the settings now.
    void install();

    // The analytics SDK's online parameters.
    nlohmann::json onlineParams() const { return onlineParams_; }
    // Where the About page and the app's store page are served.
    std::string aboutUrl() const { return onlineParams_["aboutUrl1.0"]; }
    std::string storeUrl() const { return onlineParams_["AppStoreAddress"]; }
    // What the servers were asked, one line each.
    std::vector<std::string> summary();

    FileServerStandIn& fileServer() { return fileServer_; }
    SdkServerStandIn& sdkServer() { return sdkServer_; }
    ImageHostStandIn& imageHost() { return imageHost_; }
    AdServerStandIn& adServer() { return adServer_; }
    RecommendServerStandIn& recommendServer() { return recommendServer_; }

  private:
    FileServerStandIn fileServer_;
    SdkServerStandIn sdkServer_;
    ImageHostStandIn imageHost_;
    AdServerStandIn adServer_;
    RecommendServerStandIn recommendServer_;
    nlohmann::json onlineParams_;
};

} // namespace standins
