/*
 * Records SDK-style analytics calls and serves online parameters and update information from
 * configuration. refreshOnlineParams copies the table set by setOnlineParams, or else the
 * "analytics.onlineParams" setting, into params_, which readOnlineParam reads; reads before a
 * refresh find nothing. updateInfo prefers setUpdateInfo's value, then the "analytics.updateInfo"
 * setting, then {"update": "NO"}. promptForUpdate and requestUpdateInfo read it on the calling
 * thread and hand the result to the main queue. mutex_ guards all state.
 */
#include "platform/services/AnalyticsService.h"

#include "platform/services/StandInLog.h"
#include "platform/services/StandInSetting.h"

#include "platform/core/Json.h"
#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/AlertView.h"

namespace services {
namespace {

// Opens the update address when the user picks "update".
class UpdatePromptDelegate : public ui::AlertViewDelegate {
  public:
    explicit UpdatePromptDelegate(std::string url) : url_(std::move(url)) {}
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override {
        if (index == 1 && (url_.rfind("http://", 0) == 0 || url_.rfind("https://", 0) == 0))
            core::UrlOpener::shared().openURL(url_);
    }

  private:
    std::string url_;
};

// Returns `fallback` whenever textAt finds no text at `key`.
std::string textOf(const nlohmann::json& info, const char* key, const std::string& fallback) {
    const std::string* text = core::Json::textAt(info, key);
    return text ? *text : fallback;
}

// The table of the setting "analytics.onlineParams": a JSON object, or a
// text holding one (as an environment variable gives it); empty otherwise.
nlohmann::json paramsFromSettings() {
    auto value = core::Settings::get("analytics.onlineParams");
    // A text value is parsed as JSON. A failed parse or any non-object ends as an empty object.
    if (value && value->is_string()) value = core::Json::read(value->get<std::string>());
    return value && value->is_object() ? *value : nlohmann::json::object();
}

} // namespace

// Never destroyed: screens that outlive static destruction at exit still call it.
AnalyticsService& AnalyticsService::shared() {
    static auto* instance = new AnalyticsService;
    return *instance;
}

// Callers already hold mutex_; record does not lock it.
void AnalyticsService::record(const std::string& call) {
    log_.push_back(call);
    StandInLog::record("Analytics", call);
}

void AnalyticsService::startAnalytics(const std::string& appKey) {
    std::lock_guard lock(mutex_);
    record("startAnalytics");
    appKey_ = appKey;
}

void AnalyticsService::refreshOnlineParams() {
    std::lock_guard lock(mutex_);
    record("refreshOnlineParams");
    // A server table, even an empty one, takes precedence over the setting.
    params_ = serverParams_ ? *serverParams_ : paramsFromSettings();
}

std::optional<std::string> AnalyticsService::readOnlineParam(const std::string& name) {
    std::lock_guard lock(mutex_);
    record("readOnlineParam " + name);
    auto it = params_.find(name);
    // A JSON null counts as absent.
    if (it == params_.end() || it->is_null()) return std::nullopt;
    // Text comes back without quotes; other values come back as JSON text, so the number 3 gives
    // "3".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void AnalyticsService::reportAppVersion(const std::string& version) {
    std::lock_guard lock(mutex_);
    record("reportAppVersion " + version);
    version_ = version;
}

void AnalyticsService::promptForUpdate() {
    {
        std::lock_guard lock(mutex_);
        record("promptForUpdate");
    }
    nlohmann::json info = updateInfo();
    // Anything other than the exact text "YES", including a missing key, means no prompt.
    if (textOf(info, "update", "NO") != "YES") return;
    core::Queue::main()->async([this, info] {
        auto delegate = std::make_shared<UpdatePromptDelegate>(textOf(info, "path", ""));
        {
            std::lock_guard lock(mutex_);
            // Keeps the delegate beyond this closure; the previous prompt's delegate is released.
            promptDelegate_ = delegate;
        }
        ui::AlertView::make(textOf(info, "title", "发现新版本"), textOf(info, "update_log", ""), delegate,
                            std::string("以后再说"), {"立即更新"})
            ->show();
    });
}

void AnalyticsService::requestUpdateInfo(UpdateCallback callback) {
    {
        std::lock_guard lock(mutex_);
        record("requestUpdateInfo");
    }
    nlohmann::json info = updateInfo();
    // Without a callback the call is still logged and the information still read.
    if (!callback) return;
    core::Queue::main()->async([callback = std::move(callback), info] { callback(info); });
}

void AnalyticsService::setOnlineParams(nlohmann::json table) {
    std::lock_guard lock(mutex_);
    // A non-object becomes an empty table, which still overrides the setting.
    serverParams_ = table.is_object() ? std::move(table) : nlohmann::json::object();
}

nlohmann::json AnalyticsService::updateInfo() const {
    std::optional<nlohmann::json> info;
    {
        std::lock_guard lock(mutex_);
        info = updateInfo_;
    }
    // The setting is read on every call, outside the lock.
    if (!info) info = StandInSetting::object("analytics.updateInfo");
    return info ? *info : nlohmann::json{{"update", "NO"}};
}

void AnalyticsService::setUpdateInfo(nlohmann::json info) {
    std::lock_guard lock(mutex_);
    // A non-object is stored as {"update": "NO"}.
    updateInfo_ = info.is_object() ? std::move(info) : nlohmann::json{{"update", "NO"}};
}

std::vector<std::string> AnalyticsService::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::string AnalyticsService::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::string AnalyticsService::reportedVersion() const {
    std::lock_guard lock(mutex_);
    return version_;
}

void AnalyticsService::reset() {
    std::lock_guard lock(mutex_);
    appKey_.clear();
    version_.clear();
    // With no server table, the next refresh reads the setting again.
    serverParams_.reset();
    params_ = nlohmann::json::object();
    updateInfo_.reset();
    log_.clear();
    promptDelegate_.reset();
}

} // namespace services
