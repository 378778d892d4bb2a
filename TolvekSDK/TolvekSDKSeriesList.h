#pragma once
#include "TolvekSDK/TolvekSDK.h"
#include "platform/core/HttpResponse.h"
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The maker's other apps ("series") from the legacy cross-promotion server:
// each with its icon cached in Library/tolvekSeries (one file per project
// key, written once) and an install state, delivered to the handler as JSON
// text on the main queue; a failed request or reply delivers nothing. The
// request and the icons together have one deadline: icons not fetched by
// then are left out (their apps are still listed), so slow icons cannot
// hold the handler back one request time-out each.
class TolvekSDKSeriesList {
  public:
    static constexpr const char* kPath = "/api/recommend/get_recommends";
    static constexpr size_t kMaxIconBytes = 8u << 20;
    static constexpr int kMaxIconSide = 4096;
    static constexpr double kDeadline = 30.0;

    // Main thread: sends the request; the handler is called once, later.
    static void fetch(TolvekSDKSeriesHandler handler);
    // Seconds a list may take from the request to the handler (tests shorten
    // it); read when a fetch starts.
    static void setDeadline(double seconds);

    static std::filesystem::path iconFolder();
    static std::filesystem::path iconPath(const std::string& projectKey);
    // "1" installed (its "KEY://" can be opened), "-1" this very app, else "0".
    static std::string stateOf(const std::string& projectKey, const std::string& ownIdentifier);

  private:
    using Deadline = std::chrono::steady_clock::time_point;

    static void receive(const core::HttpResponse& response, const TolvekSDKSeriesHandler& handler,
                        Deadline deadline);
    // Worker thread: the server's items with usable keys, in order, each
    // with "iconUrl" set to its icon's local path.
    static nlohmann::json withLocalIcons(const nlohmann::json& data, Deadline deadline);
    static void cacheIcon(const std::string& url, const std::filesystem::path& path, Deadline deadline);
    static void deliver(const TolvekSDKSeriesHandler& handler, std::optional<std::string> text);
};
