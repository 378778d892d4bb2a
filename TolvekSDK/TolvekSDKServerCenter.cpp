/*
 * Runs the SDK-server client. defaultCenter makes the centre, and LoadData sends the install
 * report once per install, listens for review switches, then queues five fetches on a serial queue
 * under one shared deadline. Each reply that arrives is stored under mutex_ and announced on the
 * main queue. When the group ends, finishStartup posts the all-fetched notification and, if a wall
 * list was stored, runs the wall cache builder. On the main thread
 * applyCustomAdCloseCompletionHandler picks alert, completion or image by showType, with adShowing
 * dropping overlapping shows and needShow deferring a request until an ad record arrives.
 */
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKCustomAdImage.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKRecommendWallCache.h"
#include "TolvekSDK/TolvekSDKRequestType.h"
#include "TolvekSDK/TolvekSDKServerReply.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/core/Group.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include <algorithm>
#include <atomic>

using nlohmann::json;

namespace {

// Set once the install report has been queued and never cleared, so later launches skip the
// report.
constexpr const char* kActiveKey = "com.corvantis.tolveksdk.active";

// Guards wallCacheBuilder, which setWallCacheBuilder can replace while finishStartup reads it.
std::mutex builderMutex;
TolvekSDKServerCenter::WallCacheBuilder wallCacheBuilder = TolvekSDKRecommendWallCache::build;

// Read by LoadData when the fetches start; atomic so a set and a read on different threads do not
// race.
std::atomic<double> startupDeadlineSeconds{TolvekSDKUtilInner::kStartupDeadline};

// Scenes of the platform ad configuration read from one reply.
constexpr size_t kMaxPlatformScenes = 100;

// How a list reply of the kind is cut while it is read: the cross-promotion
// list keeps what its sections take, the platform configuration its first
// scenes. The main queue then only ever receives the cut list.
TolvekSDKServerReply::Keep listCutOf(int type) {
    if (type == TolvekSDKRequestRecommendWall) return TolvekSDKRecommendWallCache::listCut();
    if (type == TolvekSDKRequestPlatformAdConfig)
        return [taken = size_t(0)](const json&) mutable { return taken++ < kMaxPlatformScenes; };
    return {};
}

// Sends a request of the kind; `budget`, when given, caps the seconds it may take.
std::optional<json> send(int type, std::optional<double> budget = std::nullopt) {
    auto request = TolvekSDKUtilInner::getSDKRequestByTypeWithObj(type, nullptr);
    // No request could be built for this kind, so the call counts as failed.
    if (!request) return std::nullopt;
    if (budget) {
        // The budget only shortens the request's own timeouts, never lengthens them.
        request->timeout = std::min(request->timeout, *budget);
        request->connectTimeout = std::min(request->connectTimeout, *budget);
    }
    return TolvekSDKServerReply::dataOf(core::Http::send(*request), type, listCutOf(type));
}

std::optional<std::string> textField(const json& record, const char* key) {
    auto it = record.find(key);
    // A missing key or any non-string value, such as a number, gives nullopt.
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

std::shared_ptr<TolvekSDKServerCenter> TolvekSDKServerCenter::defaultCenter() {
    // LoadData runs after the centre is owned by a shared_ptr, since the shared_from_this calls
    // inside it need an owner.
    return core::SharedInstance<TolvekSDKServerCenter>::ofProcess().get([] {
        auto center = std::make_shared<TolvekSDKServerCenter>();
        center->LoadData();
        return center;
    });
}

void TolvekSDKServerCenter::resetForTesting() {
    core::SharedInstance<TolvekSDKServerCenter>::ofProcess().reset();
    // The builder is reset too, so a test's replacement does not carry into the next centre.
    setWallCacheBuilder(TolvekSDKRecommendWallCache::build);
}

void TolvekSDKServerCenter::setWallCacheBuilder(WallCacheBuilder builder) {
    std::lock_guard lock(builderMutex);
    wallCacheBuilder = std::move(builder);
}

void TolvekSDKServerCenter::LoadData() {
    sendInstallReport();
    // Review counts as on until the server or a notification says otherwise.
    setReivewCondition(true);
    std::weak_ptr<TolvekSDKServerCenter> weak = weak_from_this();
    // The observer holds a weak pointer, so it does not keep the centre alive.
    core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKReviewSwitchNotification, core::Queue::main(), [weak](const core::Notification& n) {
            auto self = weak.lock();
            if (!self || !n.userInfo.is_object()) return;
            auto it = n.userInfo.find("isReview");
            // Only a number or boolean is stored; any other isReview value is ignored.
            if (it != n.userInfo.end() && (it->is_number() || it->is_boolean()))
                self->setReivewCondition(*it);
        });

    // Serial, so the five fetches run one after another in the listed order, each with what the
    // earlier ones left of the deadline.
    connectQueue_ = core::Queue::serial("TolvekSDKServerConnect");
    auto group = core::Group::create();
    // One deadline for the whole sequence, so a silent server cannot hold
    // "all fetched" back for five request timeouts.
    auto deadline = TolvekSDKUtilInner::deadlineAfter(startupDeadlineSeconds.load());
    for (int type : {TolvekSDKRequestReviewSwitch, TolvekSDKRequestOnlineParameters, TolvekSDKRequestCustomAd,
                     TolvekSDKRequestRecommendWall, TolvekSDKRequestPlatformAdConfig}) {
        auto self = shared_from_this();
        group->async(connectQueue_, [self, type, deadline] { self->fetch(type, deadline); });
    }
    auto self = shared_from_this();
    // Runs once every queued fetch has returned, whether or not its reply was usable.
    group->notify(core::Queue::main(), [self] { self->finishStartup(); });
}

void TolvekSDKServerCenter::sendInstallReport() {
    auto activeKey = TolvekSDKUtilInner::getValueFromConfig({"sdk_info", "activeKey"});
    // Without an activeKey in the config no report is sent and the flag stays unset.
    if (activeKey.is_null()) return;
    auto& defaults = core::UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kActiveKey)) return;
    // The flag goes first, so a report that fails is never repeated.
    defaults.setBool(kActiveKey, true);
    core::Queue::global(core::Queue::Priority::High)->async([activeKey] {
        auto request =
            TolvekSDKUtilInner::getSDKRequestByTypeWithObj(TolvekSDKRequestInstallReport, activeKey);
        if (!request) return;
        // The reply is not read; a failure only leaves its reason at debug level.
        auto response = core::Http::send(*request);
        if (!response.ok()) core::Log::debug("TolvekSDK: install report not sent: " + response.message);
    });
}

void TolvekSDKServerCenter::setStartupDeadline(double seconds) {
    startupDeadlineSeconds = seconds;
}

void TolvekSDKServerCenter::fetch(int type, std::chrono::steady_clock::time_point deadline) {
    // E.g. a 30 s deadline with 28 s spent by earlier fetches leaves 2 s, which then caps this
    // request's timeouts.
    double left = TolvekSDKUtilInner::secondsLeft(deadline);
    // Below a few milliseconds a request could not even connect (and 0 would mean no limit).
    if (left < 0.01) {
        core::Log::debug("TolvekSDK: request kind " + std::to_string(type) + " past the start-up deadline");
        return;
    }
    // A reply that dataOf rejects stores and posts nothing, so the kind keeps its earlier value.
    if (auto data = send(type, left)) onFetched(type, *data);
}

void TolvekSDKServerCenter::onFetched(int type, const json& data) {
    auto& center = core::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    switch (type) {
    case TolvekSDKRequestReviewSwitch: {
        auto it = data.find("isInReviewing");
        // A missing or non-numeric flag leaves the review state as it was.
        if (it == data.end() || !TolvekSDKUtilInner::isNumber(*it)) return;
        // A number no integer can hold is not a zero: a garbled switch keeps the review on.
        bool review = TolvekSDKUtilInner::integerOf(*it) != 0 || !TolvekSDKUtilInner::fitsInteger(*it);
        // Posted on the main queue; the observer set in LoadData is what stores the new state.
        core::Queue::main()->async([&center, review] {
            center.post(TolvekSDKReviewSwitchNotification, {{"isReview", review}});
        });
        break;
    }
    case TolvekSDKRequestOnlineParameters: {
        // An empty list keeps the earlier parameters.
        if (data.empty()) return;
        json params = json::object();
        // Records lacking a text name or a value are skipped; a repeated name keeps the later
        // value, e.g. names "a" with values 1 then 2 store a = 2.
        for (const auto& entry : data)
            if (entry.is_object() && entry.contains("name") && entry.contains("value") &&
                entry["name"].is_string())
                params[entry["name"].get<std::string>()] = entry["value"];
        setOnlineParameters(params);
        break;
    }
    case TolvekSDKRequestCustomAd:
        // Stored before the main-queue step, so a deferred show started from customAdArrived reads
        // this record.
        setCustomAdData(data);
        core::Queue::main()->async([self, data] { self->customAdArrived(data); });
        break;
    case TolvekSDKRequestRecommendWall:
        // Stored here so finishStartup can tell whether a wall cache is to be built.
        setRecommendWallData(data);
        core::Queue::main()->async([&center, data] {
            center.post(TolvekSDKRecommendWallNotification, {{"rWall", data}});
        });
        break;
    case TolvekSDKRequestPlatformAdConfig:
        // The platform configuration is only posted, never kept in the centre.
        core::Queue::main()->async([&center, data] {
            center.post(TolvekSDKAdPlatformConfigNotification, {{"adconfig", data}});
        });
        break;
    default:
        break;
    }
}

void TolvekSDKServerCenter::customAdArrived(const json& ad) {
    core::NotificationCenter::defaultCenter().post(TolvekSDKCustomAdNotification, {{"ad", ad}});
    // Only a show deferred for lack of an ad is replayed, once, with the saved button texts and no
    // completion.
    if (!needShow) return;
    needShow = false;
    applyCustomAdCloseCompletionHandler(s_confirm, s_close, nullptr);
}

void TolvekSDKServerCenter::finishStartup() {
    // The fetches are over, so the serial queue is released.
    connectQueue_.reset();
    core::NotificationCenter::defaultCenter().post(TolvekSDKFetchedAllDataNotification);
    // Without a wall list no cache is built.
    if (recommendWallData().is_null()) return;
    WallCacheBuilder builder;
    {
        std::lock_guard lock(builderMutex);
        // Copied under the lock and called outside it, so a builder may call setWallCacheBuilder
        // without deadlocking.
        builder = wallCacheBuilder;
    }
    if (builder) builder(*this);
}

bool TolvekSDKServerCenter::fetchReviewStatus() const {
    json v = reivewCondition();
    return TolvekSDKUtilInner::integerOf(v) != 0;
}

json TolvekSDKServerCenter::getOnlineParameterByKey(const std::string& name) const {
    // One value is copied out, not the whole dictionary.
    std::lock_guard lock(mutex_);
    // Before any parameters arrive the result is null, as it is for an unknown name.
    if (!onlineParameters_.is_object()) return nullptr;
    auto it = onlineParameters_.find(name);
    return it == onlineParameters_.end() ? json(nullptr) : *it;
}

json TolvekSDKServerCenter::getRecommendWallData() const {
    return recommendWallData();
}

void TolvekSDKServerCenter::reportErrorReasonPlace(long code, const std::string& reason,
                                                   const std::string& place) {
    TolvekSDKServerReply::reportError(code, reason, place);
}

// Showing the custom ad.

void TolvekSDKServerCenter::applyCustomAdCloseCompletionHandler(const std::string& confirm,
                                                                const std::string& close,
                                                                CustomAdHandler completion) {
    // Completion is captured by reference; done is only called before this method returns.
    auto done = [&completion](const json& ad) {
        if (completion) completion(ad);
    };
    json record = customAdData();
    // No ad yet: the completion gets null now, and the button texts are kept so customAdArrived
    // can show the ad once one arrives.
    if (!record.is_object()) {
        done(nullptr);
        needShow = true;
        s_confirm = confirm;
        s_close = close;
        return;
    }
    // While an ad is showing a second request is dropped, and its completion is never called.
    if (adShowing) return;
    adShowing = true;
    // A show type that is missing, no number or no integer can hold shows nothing.
    auto showType = record.find("showType");
    std::optional<long long> type;
    if (showType != record.end() && TolvekSDKUtilInner::isNumber(*showType))
        type = TolvekSDKUtilInner::wholeNumberOf(*showType);
    if (!type) {
        adShowing = false;
        done(nullptr);
        return;
    }
    auto jumpUrl = textField(record, "jumpUrl"), title = textField(record, "title"),
         content = textField(record, "content"), image = textField(record, "image"),
         projectKey = textField(record, "projectKey");
    // 0 shows an alert, 1 hands the record to the completion, 2 and 3 show the image, and any
    // other value shows nothing.
    switch (*type) {
    case 0:
        if (jumpUrl && title && content) {
            a_url = jumpUrl;
            a_p_key = projectKey;
            // The centre is the alert's delegate, so a tap comes back to
            // alertViewClickedButtonAtIndex, which reads the a_url set here.
            ui::AlertView::make(*title, *content, weak_from_this(), close, {confirm})->show();
        }
        // Cleared at once: an alert does not block the next show.
        adShowing = false;
        done(nullptr);
        return;
    case 1:
        adShowing = false;
        // Without a completion, type 1 neither shows nor reloads anything.
        if (!completion) return;
        completion(record);
        // After handing the ad over, the next ad is fetched in the background.
        reloadCustomAdData();
        return;
    case 2:
    case 3:
        // adShowing stays set until showImageAd's main-queue step clears it.
        if (jumpUrl && image)
            showImageAd(record, *jumpUrl, *image, projectKey);
        else
            adShowing = false;
        // The completion gets null right away, before the picture appears.
        done(nullptr);
        return;
    default:
        adShowing = false;
        done(nullptr);
        return;
    }
}

void TolvekSDKServerCenter::showImageAd(const json&, const std::string& jumpUrl, const std::string& image,
                                        const std::optional<std::string>& projectKey) {
    // Keeps the centre alive across the worker and main-queue steps.
    auto self = shared_from_this();
    // The picture is decoded for the screen it covers, read here on the main thread.
    ui::Size screen = ui::Screen::main().bounds().size;
    // Screen size and scale are read here on the main thread and passed to the worker by value.
    double density = ui::Screen::main().scale();
    core::Queue::global(core::Queue::Priority::High)
        ->async([self, jumpUrl, image, projectKey, screen, density] {
            auto picture = TolvekSDKCustomAdImage::obtain(image, screen, density);
            core::Queue::main()->async([self, picture, jumpUrl, projectKey] {
                if (picture) TolvekSDKCustomAdImage::present(picture, jumpUrl, projectKey);
                // Cleared even when obtain returned no picture, so a later show is not blocked.
                self->adShowing = false;
            });
        });
}

void TolvekSDKServerCenter::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Only index 1 with a saved URL opens it; every button reloads the ad.
    if (buttonIndex == 1 && a_url) {
        std::string url = TolvekSDKUtilInner::jumpURLText(*a_url);
        if (ui::Application::shared().canOpenURL(url)) ui::Application::shared().openURL(url);
    }
    reloadCustomAdData();
}

void TolvekSDKServerCenter::reloadCustomAdData() {
    auto self = shared_from_this();
    // Sent without a budget, so the request keeps its usual timeouts.
    core::Queue::global(core::Queue::Priority::High)->async([self] {
        auto data = send(TolvekSDKRequestCustomAd);
        // A failed reload leaves the previous ad record in place.
        if (!data) return;
        self->setCustomAdData(*data);
        core::Queue::main()->async([self, ad = *data] { self->customAdArrived(ad); });
    });
}

// Properties.

json TolvekSDKServerCenter::reivewCondition() const {
    // Each getter returns a copy taken under mutex_, so callers never keep a reference into the
    // shared value.
    std::lock_guard lock(mutex_);
    return reivewCondition_;
}
void TolvekSDKServerCenter::setReivewCondition(const json& value) {
    std::lock_guard lock(mutex_);
    reivewCondition_ = value;
}
json TolvekSDKServerCenter::onlineParameters() const {
    std::lock_guard lock(mutex_);
    return onlineParameters_;
}
void TolvekSDKServerCenter::setOnlineParameters(const json& value) {
    std::lock_guard lock(mutex_);
    onlineParameters_ = value;
}
json TolvekSDKServerCenter::customAdData() const {
    std::lock_guard lock(mutex_);
    return customAdData_;
}
void TolvekSDKServerCenter::setCustomAdData(const json& value) {
    std::lock_guard lock(mutex_);
    customAdData_ = value;
}
json TolvekSDKServerCenter::recommendWallData() const {
    std::lock_guard lock(mutex_);
    return recommendWallData_;
}
void TolvekSDKServerCenter::setRecommendWallData(const json& value) {
    std::lock_guard lock(mutex_);
    recommendWallData_ = value;
}
json TolvekSDKServerCenter::recommendWallCache() const {
    std::lock_guard lock(mutex_);
    return recommendWallCache_;
}
void TolvekSDKServerCenter::setRecommendWallCache(const json& value) {
    std::lock_guard lock(mutex_);
    recommendWallCache_ = value;
}
