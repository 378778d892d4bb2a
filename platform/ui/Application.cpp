/*
 * Holds the single lazily made Application and drives its life cycle, window list and URL opening.
 * State moves between Active, Inactive and Background, and each move tells the delegate, stepping
 * through Inactive so that the calls come in order. Windows stay sorted by level, and the key
 * window is tracked weakly. URL opening goes to installed handlers or, failing those, the core
 * opener.
 */
#include "platform/ui/Application.h"

#include "platform/core/UrlOpener.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

std::unique_ptr<Application>& instance() {
    static std::unique_ptr<Application> app;
    return app;
}

std::function<bool(const std::string&)>& screenshotHook() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

} // namespace

Application& Application::shared() {
    auto& app = instance();
    if (!app) app.reset(new Application());
    return *app;
}

void Application::reset() {
    // Replaces the instance outright; the screenshot hook is a separate static and survives this.
    instance().reset(new Application());
}

bool Application::launch(const nlohmann::json& options) {
    // The delegate's answer is returned, but the app becomes active either way.
    bool ok = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(options) : true;
    becomeActive();
    return ok;
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive();
}

void Application::enterBackground() {
    // Example: from Active this sends willResignActive, then didEnterBackground.
    resignActive();
    if (state_ == ApplicationState::Background) return;
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground();
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground();
}

void Application::becomeActive() {
    // From Background this passes through Inactive (willEnterForeground) before didBecomeActive;
    // from the initial Inactive state only didBecomeActive is sent.
    enterForeground();
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive();
}

void Application::terminate() {
    if (delegate_) delegate_->applicationWillTerminate();
}

bool Application::receiveURL(const std::string& url, const std::string& sourceApplication) {
    if (!delegate_) return false;
    // The annotation is passed as JSON null.
    return delegate_->applicationOpenURLSourceApplicationAnnotation(url, sourceApplication, nullptr);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    return windows_;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    // Null and already listed windows are ignored.
    if (!window || std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
    windows_.push_back(window);
    // The stable sort keeps insertion order among windows of equal level.
    std::stable_sort(windows_.begin(), windows_.end(),
                     [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
}

void Application::removeWindow(const Window* window) {
    windows_.erase(
        std::remove_if(windows_.begin(), windows_.end(), [window](auto& w) { return w.get() == window; }),
        windows_.end());
    // Matches by address, and forgets the key window if it was the one removed.
    if (keyWindow_.lock().get() == window) keyWindow_.reset();
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    addWindow(window);
    keyWindow_ = window;
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    statusBarHidden_ = hidden;
    statusBarAnimation_ = animation;
}

bool Application::openURL(const std::string& url) {
    if (open_) return open_(url);
    return core::UrlOpener::shared().openURL(url);
}

bool Application::canOpenURL(const std::string& url) const {
    if (canOpen_) return canOpen_(url);
    return core::UrlOpener::shared().canOpenURL(url);
}

void Application::setURLHandlers(std::function<bool(const std::string&)> open,
                                 std::function<bool(const std::string&)> can) {
    open_ = std::move(open);
    canOpen_ = std::move(can);
}

bool Application::screenshot(const std::string& path) const {
    auto& hook = screenshotHook();
    return hook ? hook(path) : false;
}

void Application::setScreenshotHook(std::function<bool(const std::string&)> hook) {
    screenshotHook() = std::move(hook);
}

} // namespace ui
