/*
 * Checks Application against a delegate that logs each life-cycle callback. It also covers URL
 * requests routed through core::UrlOpener and the default screen, device and status bar values.
 * Finally it tests ApplicationMain, which makes the delegate from a class registered by name and
 * then hands control to a replaceable main-loop driver. Every test reaches the application through
 * Application::shared(). The last test sets the driver back to nullptr when it ends.
 */
#include "tests/support/UiTest.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

using namespace ui;

namespace {

class AppLog : public ApplicationDelegate {
  public:
    std::vector<std::string> calls;
    // Logs the launch and returns true; the options are not read.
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

// A delegate that the class registry can make.
struct MadeDelegate : core::Object, AppLog {};

} // namespace

using ApplicationTest = testsupport::UiTest;

TEST_F(ApplicationTest, LifeCycleAndIncomingUrls) {
    auto log = std::make_shared<AppLog>();
    auto& app = Application::shared();
    app.setDelegate(log);
    // Launch logs launch then active, and enterBackground logs resign then background. Then
    // becomeActive logs foreground then active, giving the order checked below.
    app.launch();
    app.enterBackground();
    app.becomeActive();
    // The second argument names the sending app; the URL reaches applicationHandleOpenURL, and the
    // call returns true here.
    EXPECT_TRUE(app.receiveURL("wx123://pay", "com.other"));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                    "active", "handle wx123://pay"}));
}

TEST_F(ApplicationTest, OpensUrlsThroughTheSystemOpener) {
    auto& app = Application::shared();
    core::UrlOpener::shared().clearRequests();
    // Web URLs are openable from the start; a custom scheme becomes openable only after
    // addInstalledScheme registers it.
    EXPECT_TRUE(app.canOpenURL("https://example.com"));
    EXPECT_FALSE(app.canOpenURL("weixin://"));
    core::UrlOpener::shared().addInstalledScheme("weixin");
    EXPECT_TRUE(app.canOpenURL("weixin://"));
    EXPECT_TRUE(app.openURL("https://example.com/app"));
    // Each openURL is recorded by the opener; clearRequests at the start keeps the count at
    // exactly one.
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
    // The numeric version keeps the major and first minor parts only: "6.1.3" gives 6.1.
    EXPECT_DOUBLE_EQ(Device::current().systemVersionNumber(), 6.1);

    app.setStatusBarHidden(true, StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.lastStatusBarAnimation(), StatusBarAnimation::Fade);
    EXPECT_EQ(static_cast<int>(app.statusBarOrientation()), 1);
}

TEST_F(ApplicationTest, MainMakesTheDelegateByClassNameAndHandsOverTheLoop) {
    auto made = std::make_shared<std::vector<std::shared_ptr<MadeDelegate>>>();
    auto cls = std::make_shared<core::Object>();
    // The registry makes instances through this "new" method. Each call appends a fresh
    // MadeDelegate to made and returns it wrapped as a core::Value.
    cls->define("new", [made](const std::vector<core::Value>&) {
        made->push_back(std::make_shared<MadeDelegate>());
        return core::Value(std::static_pointer_cast<core::Object>(made->back()));
    });
    core::ClassRegistry::shared().registerClass("TestDelegate", cls);
    std::vector<std::string> atDriver;
    // The driver runs in place of the main loop. It snapshots the delegate's calls at hand-over,
    // and its 7 becomes ApplicationMain's return value.
    setMainLoopDriver([&] {
        atDriver = made->front()->calls;
        return 7;
    });
    char name[] = "app";
    char* argv[] = {name, nullptr};
    // With an empty principal class name, the delegate class is looked up by name and launched,
    // then the driver runs.
    EXPECT_EQ(ApplicationMain(1, argv, "", "TestDelegate"), 7);
    ASSERT_EQ(made->size(), 1u);
    EXPECT_EQ(Application::shared().delegate(),
              std::dynamic_pointer_cast<ApplicationDelegate>(made->front()));
    // launch and active have both run before the driver is called.
    EXPECT_EQ(atDriver, (std::vector<std::string>{"launch", "active"}));

    // An unknown class, or a class whose instances are no delegate, or a principal class: no launch.
    core::ClassRegistry::shared().registerClass("Plain", std::make_shared<core::Object>());
    // Each of these cases returns 1 without making a delegate. A class with no "new" method, an
    // unknown name and a non-empty principal class all leave made at one entry.
    EXPECT_EQ(ApplicationMain(1, argv, "", "NoSuchDelegate"), 1);
    EXPECT_EQ(ApplicationMain(1, argv, "", "Plain"), 1);
    EXPECT_EQ(ApplicationMain(1, argv, "MyApplication", "TestDelegate"), 1);
    EXPECT_EQ(made->size(), 1u);
    // Cleared so later tests don't run this driver.
    setMainLoopDriver(nullptr);
}
