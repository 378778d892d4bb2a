#pragma once
#include "platform/core/Queue.h"
#include "platform/ui/AlertView.h"
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The SDK-server client, one per process: the install report, the start-up
// fetches, the review state, online parameters, the current custom ad and
// the cross-promotion list.
class TolvekSDKServerCenter : public ui::AlertViewDelegate,
                              public std::enable_shared_from_this<TolvekSDKServerCenter> {
  public:
    // Receives the custom-ad record for the application to draw, or null.
    using CustomAdHandler = std::function<void(const nlohmann::json& ad)>;
    // Builds the wall image cache once the start-up fetches have ended:
    // TolvekSDKRecommendWallCache::build unless replaced.
    using WallCacheBuilder = std::function<void(TolvekSDKServerCenter&)>;

    static std::shared_ptr<TolvekSDKServerCenter> defaultCenter();
    // Lets the next defaultCenter make and load a fresh centre, with the
    // usual wall cache builder (tests).
    static void resetForTesting();

    bool fetchReviewStatus() const;
    nlohmann::json getOnlineParameterByKey(const std::string& name) const;
    nlohmann::json getRecommendWallData() const;
    static void reportErrorReasonPlace(long code, const std::string& reason, const std::string& place);

    // Custom ad (main thread).
    void applyCustomAdCloseCompletionHandler(const std::string& confirm, const std::string& close,
                                             CustomAdHandler completion);
    void reloadCustomAdData();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // Properties; each value is replaced whole.
    nlohmann::json reivewCondition() const;
    void setReivewCondition(const nlohmann::json& value);
    nlohmann::json onlineParameters() const;
    void setOnlineParameters(const nlohmann::json& value);
    nlohmann::json customAdData() const;
    void setCustomAdData(const nlohmann::json& value);
    nlohmann::json recommendWallData() const;
    void setRecommendWallData(const nlohmann::json& value);
    nlohmann::json recommendWallCache() const;
    void setRecommendWallCache(const nlohmann::json& value);

    // Custom-ad show state (main thread).
    bool adShowing = false;
    bool needShow = false;
    std::string s_confirm, s_close;
    std::optional<std::string> a_url, a_p_key;

    static void setWallCacheBuilder(WallCacheBuilder builder);
    // Seconds the five start-up fetches may take together (tests shorten it);
    // read when the fetches start.
    static void setStartupDeadline(double seconds);

    TolvekSDKServerCenter() = default;

  private:
    void LoadData();
    void sendInstallReport();
    // Past the deadline the fetch counts as failed without a request.
    void fetch(int type, std::chrono::steady_clock::time_point deadline);
    void onFetched(int type, const nlohmann::json& data);
    void customAdArrived(const nlohmann::json& ad);
    void finishStartup();
    void showImageAd(const nlohmann::json& record, const std::string& jumpUrl, const std::string& image,
                     const std::optional<std::string>& projectKey);

    mutable std::mutex mutex_;
    nlohmann::json reivewCondition_ = true;
    nlohmann::json onlineParameters_, customAdData_, recommendWallData_, recommendWallCache_;
    std::shared_ptr<core::Queue> connectQueue_;
};
