#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class AlertViewDelegate;
}

namespace services {

// Stand-in for the analytics SDK: online parameters served from a
// configurable table, version reports and the update check, with a log of
// every call. Nothing leaves the process. Thread-safe; the update callback
// and prompt run on the main thread.
class AnalyticsService {
  public:
    using UpdateCallback = std::function<void(const nlohmann::json& info)>;

    static AnalyticsService& shared();

    void startAnalytics(const std::string& appKey);
    // Fetches the parameters: the configured table becomes readable.
    void refreshOnlineParams();
    // A parameter by name as text (non-text values as their JSON text);
    // nullopt when absent or not fetched yet.
    std::optional<std::string> readOnlineParam(const std::string& name);
    void reportAppVersion(const std::string& version);
    // When an update is available: the service's own prompt (an alert whose
    // "update" button opens the update's http(s) address).
    void promptForUpdate();
    // The update information ({"update": "NO"} or {"update": "YES", ...}) on the main queue.
    void requestUpdateInfo(UpdateCallback callback);

    // Configuration: the server's parameter table (a JSON object; until one is
    // set, the setting "analytics.onlineParams") and update information
    // (until set, the setting "analytics.updateInfo", else {"update": "NO"};
    // {"update": "YES", "title", "update_log", "path"} offers one).
    void setOnlineParams(nlohmann::json table);
    void setUpdateInfo(nlohmann::json info);
    nlohmann::json updateInfo() const;

    std::vector<std::string> log() const;
    std::string appKey() const;
    std::string reportedVersion() const;
    void reset();

  private:
    AnalyticsService() = default;
    void record(const std::string& call);

    mutable std::mutex mutex_;
    std::string appKey_, version_;
    std::optional<nlohmann::json> serverParams_;
    nlohmann::json params_ = nlohmann::json::object();
    std::optional<nlohmann::json> updateInfo_;
    std::vector<std::string> log_;
    std::shared_ptr<ui::AlertViewDelegate> promptDelegate_;
};

} // namespace services
