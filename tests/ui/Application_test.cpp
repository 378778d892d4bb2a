#include "tests/support/UiTest.h"

#include "platform/core/UrlOpener.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

using namespace ui;

namespace {

class AppLog : public ApplicationDelegate {
  public:
    std::vector<std::string> calls;
    bool applicationDidFinishLaunchingWithOptions(const nlohmann::json&) override {
        calls.push_back("launch");
        return true;
    }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    bool applicationHandleOpenURL(const std::string& url) override {
        calls.push_back("handle " + url);
        return true;
    }
};

} // namespace

using ApplicationTest = testsupport::UiTest;

TEST_F(ApplicationTest, LifeCycleAndIncomingUrls) {
    auto log = std::make_shared<AppLog>();
    auto& app = Application::shared();
    app.setDelegate(log);
    app.launch();
    app.enterBackground();
    app.becomeActive();
    EXPECT_TRUE(app.receiveURL("wx123://pay", "com.other"));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                    "active", "handle wx123://pay"}));
}

TEST_F(ApplicationTest, OpensUrlsThroughTheSystemOpener) {
    auto& app = Application::shared();
    core::UrlOpener::shared().clearRequests();
    EXPECT_TRUE(app.canOpenURL("https://example.com"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    core::UrlOpener::shared().addInstalledScheme("weixin");
    EXPECT_TRUE(app.canOpenURL("weixin://"));
    EXPECT_TRUE(app.openURL("https://example.com/app"));
    auto requests = core::UrlOpener::shared().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "https://example.com/app");
}

TEST_F(ApplicationTest, StatusBarScreenAndDeviceDefaults) {
    auto& app = Application::shared();
    EXPECT_EQ(app.keyWindow(), window);
    EXPECT_EQ(Screen::main().bounds(), Rect(0, 0, 320, 568));
    EXPECT_EQ(Screen::main().scale(), 2);
    EXPECT_EQ(Device::current().systemVersion(), "7.0");
    EXPECT_DOUBLE_EQ(Device::current().systemVersionNumber(), 7.0);
    Device::current().setSystemVersion("6.1.3");
    EXPECT_DOUBLE_EQ(Device::current().systemVersionNumber(), 6.1);

    app.setStatusBarHidden(true, StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.lastStatusBarAnimation(), StatusBarAnimation::Fade);
    EXPECT_EQ(static_cast<int>(app.statusBarOrientation()), 1);
}
