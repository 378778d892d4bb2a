#include "app/CommentSlove.h"

#include "app/Localized.h"
#include "app/PendingReward.h"
#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Plist.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kScroesKey = "adWallScroes";
constexpr int64_t kDailyAwardSeconds = 86401;
constexpr int64_t kRatingPromptSeconds = 86400;
constexpr int64_t kRatingAwaySeconds = 21;
constexpr int64_t kDaySeconds = 86400;

// The user-defaults keys that hold something other than an award's date:
// the app's own and the in-house SDK's (they share the one defaults file).
// An award under one of them would overwrite it.
const char* const kReservedKeys[] = {
    // The app's.
    "adWallScroes", "useArray", "AppVersion", "com.corvantis.velnorit.VideoUnlock", "inSoftware",
    "outSoftware", "showGoodAssesst", "firstLaunchTime",
    // The SDK's: the ad server's configurations, the install-report flag, the last video network.
    "adServerVideoConfig", "adServerNormalAdConfig", "com.corvantis.tolveksdk.active", "tolveksdkvideoPlat"};

std::function<void()>& scroesHandler() {
    static std::function<void()> handler;
    return handler;
}

core::UserDefaults& defaults() {
    return core::UserDefaults::standardUserDefaults();
}

double nowDate() {
    return core::Clock::current().wallTime();
}

// Whole seconds of a stored date; 0 when absent.
int64_t storedSeconds(const std::string& key) {
    auto date = defaults().dateForKey(key);
    return date ? CommentSlove::wholeSeconds(*date) : 0;
}

// The bundle's build number ("CFBundleVersion") read as a float, as a
// number's leading part ("1.2.3" -> 1.2); 0 when missing.
float bundleVersion() {
    auto value = core::Bundle::mainBundle().infoValue("CFBundleVersion");
    if (value.is_number()) return value.get<float>();
    if (!value.is_string()) return 0;
    float v = std::strtof(value.get<std::string>().c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

// Truncated toward zero; a corrupt stored value must not overflow the
// conversion, so it is held within +-2^62, far beyond any real date or build.
int64_t wholePart(double value) {
    constexpr double limit = 4611686018427387904.0;
    if (std::isnan(value)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(value), -limit, limit));
}

void setStatusBarHidden(bool hidden) {
    if (ui::Device::current().systemVersionNumber() < 7.0) return;
    ui::Application::shared().setStatusBarHidden(hidden, ui::StatusBarAnimation::None);
}

std::string gainMessage(int points) {
    return "恭喜你获得了" + std::to_string(points) + "积分!";
}

// An award due but refused because the balance is full is told, not
// dropped without a word.
bool refusedAsFull() {
    if (!CommentSlove::isBalanceFull()) return false;
    core::Log::warn("award refused: the balance is full");
    CommentSlove::showGainCoinAlertAndCancelButtonAndOKButton(Localized::text(CommentSlove::kBalanceFullText),
                                                              std::nullopt, std::string("确定"));
    return true;
}

} // namespace

int64_t CommentSlove::wholeSeconds(double secondsSince1970) {
    return wholePart(secondsSince1970);
}

bool CommentSlove::isAwardKeyAllowed(const std::string& key) {
    return !key.empty() && std::none_of(std::begin(kReservedKeys), std::end(kReservedKeys),
                                        [&](const char* reserved) { return key == reserved; });
}

bool CommentSlove::awardAllowed(const std::string& key, int points) {
    // Keys may come from a server (an offer's name): logged only as safe text.
    if (!isAwardKeyAllowed(key)) {
        core::Log::warn("award refused: \"" + core::Log::safeText(key) + "\" is no award key");
        return false;
    }
    auto stored = defaults().objectForKey(key);
    if (!stored.is_null() && !core::Plist::dateOf(stored)) {
        core::Log::warn("award refused: \"" + core::Log::safeText(key) +
                        "\" holds something other than a date");
        return false;
    }
    if (points <= 0 || points > kMaxBalance) {
        core::Log::warn("award refused: " + std::to_string(points) + " points for \"" +
                        core::Log::safeText(key) + "\"");
        return false;
    }
    return true;
}

// The alert names the points the balance actually gained. The balance and
// the award's date are stored in one write: a kill between two writes would
// keep the points but forget the award, and pay it again.
void CommentSlove::giveAward(const std::string& key, int points) {
    const double balance = scroes();
    const double gained = std::min<double>(points, std::floor(kMaxBalance - balance));
    defaults().setValues({{kScroesKey, static_cast<double>(static_cast<float>(balance + gained))},
                          {key, core::Plist::makeDate(nowDate())}});
    showGainCoinAlertAndCancelButtonAndOKButton(gainMessage(static_cast<int>(gained)), std::nullopt,
                                                std::string("确定"));
    updateScroes();
}

void CommentSlove::sloveScroesWithCheckAndMarksAndTitle(const std::string& key, int points,
                                                        const std::string& title) {
    if (!awardAllowed(key, points)) return;
    if (auto last = defaults().dateForKey(key)) {
        if (wholeSeconds(nowDate()) - wholeSeconds(*last) < kDailyAwardSeconds) {
            if (!title.empty()) ui::AlertView::make("提示", title, {}, std::string("确定"))->show();
            return;
        }
    }
    if (refusedAsFull()) return;
    giveAward(key, points);
}

void CommentSlove::sloveScroesWithAssessAndMarks(const std::string& key, int points) {
    if (!awardAllowed(key, points)) return;
    if (defaults().dateForKey(key)) return;
    if (refusedAsFull()) return;
    giveAward(key, points);
}

void CommentSlove::sloveScroesWithIsReachTimeAndMark(const std::string& key, int points) {
    defaults().setDate("inSoftware", nowDate());
    int64_t away = storedSeconds("inSoftware") - storedSeconds("outSoftware");
    if (!pendingRewardScheme.empty()) {
        // The user may come back before the install is done: the offer's
        // reward waits until its app is found (or another tap replaces it).
        if (!ui::Application::shared().canOpenURL(pendingRewardScheme + "://")) return;
        sloveScroesWithAssessAndMarks(key, points);
    } else if (away >= kRatingAwaySeconds) {
        sloveScroesWithAssessAndMarks(key, points);
    }
    // Decided: tested no more, whatever the outcome.
    pendingRewardScheme.clear();
    pendingRewardKey.clear();
}

void CommentSlove::showGainCoinAlertAndCancelButtonAndOKButton(const std::string& message,
                                                               const std::optional<std::string>& cancel,
                                                               const std::optional<std::string>& ok) {
    std::vector<std::string> others;
    if (ok) others.push_back(*ok);
    ui::AlertView::make("温馨提示", message, {}, cancel, others)->show();
}

void CommentSlove::updateScroes() {
    if (auto& handler = scroesHandler()) handler();
}

void CommentSlove::setUpdateScroesHandler(std::function<void()> handler) {
    scroesHandler() = std::move(handler);
}

bool CommentSlove::sloveEveryGood() {
    if (auto last = defaults().dateForKey("showGoodAssesst")) {
        if (wholeSeconds(nowDate()) - wholeSeconds(*last) < kRatingPromptSeconds) return false;
    }
    defaults().setDate("showGoodAssesst", nowDate());
    return true;
}

void CommentSlove::sloveExitProgramTime() {
    defaults().setDate("outSoftware", nowDate());
}

bool CommentSlove::isFirstUserThisVersion(const nlohmann::json& firstRunValues) {
    float running = bundleVersion();
    float stored = defaults().floatForKey("AppVersion");
    if (stored != 0 && !(stored < running)) return false;
    nlohmann::json values = firstRunValues.is_object() ? firstRunValues : nlohmann::json::object();
    values["AppVersion"] = static_cast<double>(running);
    defaults().setValues(values);
    return true;
}

void CommentSlove::hideStatue() {
    setStatusBarHidden(true);
}

void CommentSlove::showStatue() {
    setStatusBarHidden(false);
}

void CommentSlove::sloveLauchTime() {
    defaults().setDate("firstLaunchTime", nowDate());
}

void CommentSlove::sloveScroesWithEveryDay() {
    double first = defaults().dateForKey("firstLaunchTime").value_or(0);
    int64_t days = (wholeSeconds(nowDate()) - wholeSeconds(first)) / kDaySeconds;
    defaults().setDate("firstLaunchTime", first + double(days) * double(kDaySeconds));
}

bool CommentSlove::isBigVersionUpdate() {
    float stored = defaults().floatForKey("AppVersion");
    if (stored == 0) return true;
    return wholePart(stored) < wholePart(bundleVersion());
}

float CommentSlove::scroes() {
    return defaults().floatForKey(kScroesKey);
}

int CommentSlove::pointsThatFit(int points) {
    const double room = std::floor(kMaxBalance - double(scroes()));
    return static_cast<int>(std::clamp(room, 0.0, double(std::max(points, 0))));
}

bool CommentSlove::isBalanceFull() {
    return pointsThatFit(1) == 0;
}

bool CommentSlove::isOnceEverAwardOpen(const std::string& key) {
    return isAwardKeyAllowed(key) && defaults().objectForKey(key).is_null();
}
