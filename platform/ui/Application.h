#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Window;

enum class StatusBarAnimation { None, Fade, Slide };
enum class InterfaceOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};
enum class ApplicationState { Active, Inactive, Background };

// The application's delegate. Every call has a default so a delegate
// implements only what it needs.
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& /*options*/) { return true; }
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationWillTerminate() {}
    // Another app opened one of our URLs; the default passes it to the older handler.
    virtual bool applicationOpenURLSourceApplicationAnnotation(const std::string& url,
                                                               const std::string& /*source*/,
                                                               const nlohmann::json& /*annotation*/) {
        return applicationHandleOpenURL(url);
    }
    virtual bool applicationHandleOpenURL(const std::string& /*url*/) { return false; }
};

// The running application (one per process): its delegate, windows, the
// status bar and the bridge to the system's URL opener.
class Application {
  public:
    static Application& shared();
    // A fresh application (tests; the process one is kept until then).
    static void reset();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // Life cycle, driven by the host (shell or test).
    bool launch(const nlohmann::json& options = nlohmann::json::object());
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();
    ApplicationState applicationState() const { return state_; }
    // Another app opens `url` in this one.
    bool receiveURL(const std::string& url, const std::string& sourceApplication = "");

    // Windows, back to front; the key window receives touches and alerts.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    std::vector<std::shared_ptr<Window>> windows() const;
    void setKeyWindow(const std::shared_ptr<Window>& window);
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);

    // Status bar.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    StatusBarAnimation lastStatusBarAnimation() const { return statusBarAnimation_; }
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation o) { orientation_ = o; }
    double statusBarHeight() const { return statusBarHidden_ ? 0 : 20; }

    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool on) { idleTimerDisabled_ = on; }
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n) { badge_ = n; }
    bool isIgnoringInteractionEvents() const { return ignoringEvents_ > 0; }
    void beginIgnoringInteractionEvents() { ++ignoringEvents_; }
    void endIgnoringInteractionEvents() {
        if (ignoringEvents_ > 0) --ignoringEvents_;
    }

    // The system's URL opener: another app, the browser or the store.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    // Replaces the core URL opener for openURL/canOpenURL (tests); null handlers restore it.
    void setURLHandlers(std::function<bool(const std::string&)> open,
                        std::function<bool(const std::string&)> can);

    // Writes a picture of the key window to `path` (filled in by the renderer).
    bool screenshot(const std::string& path) const;
    static void setScreenshotHook(std::function<bool(const std::string& path)> hook);

  private:
    Application() = default;

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool statusBarHidden_ = false;
    StatusBarAnimation statusBarAnimation_ = StatusBarAnimation::None;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool idleTimerDisabled_ = false;
    int badge_ = 0;
    int ignoringEvents_ = 0;
    std::function<bool(const std::string&)> open_, canOpen_;
};

} // namespace ui
