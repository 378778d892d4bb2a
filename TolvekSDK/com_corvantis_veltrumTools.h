#pragma once
#include "TolvekSDK/TolvekSDK.h"
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The SDK's tools module: the series list, the more-games box and the inner
// browser (which opens links in the system's browser). Optional: the facade
// reaches it by class name once `registerClass` has run. Main thread only.
class com_corvantis_veltrumTools {
  public:
    // Registers "com_corvantis_veltrumTools", answering
    // "getTolvekSeriesRecommends", "showMoreGameView", "removeMoreGameView"
    // and "openInnerBrowserAndHeaders".
    static void registerClass();

    static void getTolvekSeriesRecommends(TolvekSDKSeriesHandler handler);
    // Lays a new more-games box over the whole key window.
    static void showMoreGameView();
    // Removes the first view tagged as a more-games box in the key window.
    static void removeMoreGameView();
    // Opens an http(s) link through the system as it stands; the headers are
    // not used. Anything else opens nothing.
    static void openInnerBrowserAndHeaders(const std::optional<std::string>& url,
                                           const nlohmann::json& headers);

    // True for a text whose scheme is http or https.
    static bool isWebURL(const std::string& url);
};
