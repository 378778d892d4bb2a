#include "tests/support/AppBoot.h"

#include "TolvekSDK/TolvekSDKNotifications.h"
#include "app/AppMain.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/AdMediationService.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/QQMessenger.h"
#include "platform/services/ShareSheetService.h"
#include "platform/services/StandInLog.h"
#include "platform/services/WeChatMessenger.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/components/ToastView.h"

namespace testsupport {

void AppBoot::SetUp() {
    clock_ = core::ManualClock::install(kStartTime);
    ui::Application::reset();
    ui::ToastView::clearLog();
    services::StandInLog::clear();
    // Both messengers write into this test's fresh home, so sends never mix across tests.
    for (services::MessengerStandIn* m :
         {static_cast<services::MessengerStandIn*>(&services::WeChatMessenger::shared()),
          static_cast<services::MessengerStandIn*>(&services::QQMessenger::shared())})
        m->setOutboxFolder(home_.path() / "outbox");
    // The launch's full-screen ad would cover the screens under test; a test
    // that wants it gives the ad a time to get ready.
    services::AdMediationService::shared().setInterstitialInitDelay(std::nullopt);
    sdkServer_.install();
    adServer_.install();
    fileServer_.install();
    // The lambda captures this, so TearDown must remove the observer before the fixture goes away.
    fetchedAllObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKFetchedAllDataNotification, nullptr, [this](const core::Notification&) { ++fetchedAll_; });
}

void AppBoot::TearDown() {
    // The SDK's start-up fetches end before the test does, so that none of
    // their replies reaches the next test.
    if (delegate_) {
        // A failed ASSERT in launch leaves delegate_ null, so an app that never launched is not
        // waited for.
        EXPECT_TRUE(waitForSdkStartup());
    }
    core::NotificationCenter::defaultCenter().removeObserver(fetchedAllObserver_);
    ui::setMainLoopDriver(nullptr);
    services::StandInLog::setObserver(nullptr);
    services::WeChatMessenger::shared().reset();
    services::QQMessenger::shared().reset();
}

void AppBoot::launch() {
    // The driver returns 0 at once, so velnoritMain comes back instead of looping and the test
    // drives the run loop itself.
    ui::setMainLoopDriver([] { return 0; });
    char name[] = "velnorit";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(velnoritMain(1, argv), 0);
    delegate_ = std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate());
    ASSERT_TRUE(delegate_);
    ASSERT_EQ(home().nibError(), "");
    // Lets work queued during launch run before the test's first step.
    core::RunLoop::main().runOnce();
}

void AppBoot::sdkOutOfReview(const nlohmann::json& customAd) {
    sdkServer_.succeed(standins::SdkServerStandIn::kReview, {{"isInReviewing", 0}});
    sdkServer_.succeed(standins::SdkServerStandIn::kParameters, nlohmann::json::array());
    if (!customAd.is_null()) sdkServer_.succeed(standins::SdkServerStandIn::kCustomAd, customAd);
    sdkServer_.succeed(standins::SdkServerStandIn::kRecommends, nlohmann::json::array());
    sdkServer_.succeed(standins::SdkServerStandIn::kPlatformConfig, nlohmann::json::array());
}

bool AppBoot::waitForSdkStartup(double seconds) {
    // Any count above zero means at least one fetched-all notification arrived.
    bool done = pump([this] { return fetchedAll_ > 0; }, seconds);
    // The app's observers get it on the main queue, after this one.
    core::RunLoop::main().runOnce();
    return done;
}

ui::NavigationController& AppBoot::nav() const {
    return *delegate_->nav;
}

std::shared_ptr<ui::ViewController> AppBoot::topScreen() const {
    return delegate_->nav->topViewController();
}

bool AppBoot::pump(const std::function<bool()>& done, double seconds) {
    return core::RunLoop::main().runUntil(done, seconds);
}

std::vector<std::string> AppBoot::toastTexts() const {
    std::vector<std::string> out;
    for (const auto& t : ui::ToastView::log())
        out.push_back(t.text);
    return out;
}

std::vector<std::string> AppBoot::standInCalls(size_t from) const {
    auto lines = services::StandInLog::lines();
    // `from` is clamped to the log's size: with 3 lines and from = 5 the range starts at end,
    // giving an empty vector.
    return {lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end()};
}

} // namespace testsupport
