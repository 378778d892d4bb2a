#pragma once
#include "TolvekSDK/TolvekSDK.h"
#include "platform/core/HttpResponse.h"
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The maker's other apps ("series") from the legacy cross-promotion server:
// each with its icon cached in Library/tolvekSeries (one file per project
// key, written once) and an install state, delivered to the handler as JSON
// text on the main queue; a failed request or reply delivers nothing.
class TolvekSDKSeriesList {
  public:
    static constexpr const char* kPath = "/api/recommend/get_recommends";
    static constexpr size_t kMaxIconBytes = 8u << 20;
    static constexpr int kMaxIconSide = 4096;

    // Main thread: sends the request; the handler is called once, later.
    static void fetch(TolvekSDKSeriesHandler handler);

    static std::filesystem::path iconFolder();
    static std::filesystem::path iconPath(const std::string& projectKey);
    // "1" installed (its "KEY://" can be opened), "-1" this very app, else "0".
    static std::string stateOf(const std::string& projectKey, const std::string& ownIdentifier);

  private:
    static void receive(const core::HttpResponse& response, const TolvekSDKSeriesHandler& handler);
    // Worker thread: the server's items with usable keys, in order, each
    // with "iconUrl" set to its icon's local path.
    static nlohmann::json withLocalIcons(const nlohmann::json& data);
    static void cacheIcon(const std::string& url, const std::filesystem::path& path);
    static void deliver(const TolvekSDKSeriesHandler& handler, std::optional<std::string> text);
};
