#include "platform/services/ShareSheetService.h"

#include "platform/core/Queue.h"
#include "platform/core/Settings.h"
#include "platform/services/ShareSheetView.h"
#include "platform/services/StandInLog.h"
#include "platform/services/StandInSetting.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace services {

namespace {

// Comma-joins the platforms for the log line: {"sina","qzone"} gives "sina,qzone", and an empty
// list gives an empty text.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}

} // namespace

// Never destroyed: screens that outlive static destruction at exit still call it.
ShareSheetService& ShareSheetService::shared() {
    static auto* instance = new ShareSheetService;
    return *instance;
}

// Callers must hold mutex_, since log_ is guarded by it.
void ShareSheetService::record(const std::string& call) {
    log_.push_back(call);
    StandInLog::record("ShareSheet", call);
}

void ShareSheetService::setShareAppKey(const std::string& appKey) {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.record("setShareAppKey");
    s.appKey_ = appKey;
}

void ShareSheetService::setShareWeChatInfo(const std::string& appId, const std::string&,
                                           const std::string& url) {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.record("setShareWeChatInfo");
    s.weChatAppId_ = appId;
    s.weChatUrl_ = url;
}

void ShareSheetService::notifyShareAppActive() {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.record("notifyShareAppActive");
}

std::shared_ptr<ShareSheetView>
ShareSheetService::presentShareSheet(const std::shared_ptr<ui::ViewController>& from,
                                     const std::string& appKey, const std::string& text,
                                     const std::string& imageName, const std::vector<std::string>& platforms,
                                     std::weak_ptr<ShareSheetDelegate> delegate) {
    auto& s = shared();
    {
        std::lock_guard lock(s.mutex_);
        s.record("presentShareSheet " + joined(platforms));
        // The app key is kept with the share but left out of the logged call.
        s.lastShare_ = Share{appKey, text, imageName, platforms};
    }
    // A sheet still open gives way to the new one.
    if (s.sheet_) s.sheet_->removeFromSuperview();
    auto window = ui::Application::shared().keyWindow();
    // The presenting controller's window wins when its view is loaded and in a window; otherwise
    // the key window is used. With neither, the sheet takes the screen's bounds and is not added,
    // so its own buttons do nothing.
    if (from && from->isViewLoaded() && from->view()->window()) window = from->view()->window();
    auto frame = window ? window->bounds() : ui::Screen::main().bounds();
    // The choice handler reaches the service through shared() instead of capturing it.
    s.sheet_ = ShareSheetView::make(frame, platforms,
                                    [](const std::string& platform) { shared().closeSheet(platform); });
    s.sheet_->setDefaultTheme(s.defaultTheme_);
    // The delegate is held weakly, so the service never keeps it alive; the next present replaces
    // it.
    s.delegate_ = std::move(delegate);
    if (window) window->addSubview(s.sheet_);
    return s.sheet_;
}

void ShareSheetService::useDefaultShareTheme() {
    auto& s = shared();
    {
        std::lock_guard lock(s.mutex_);
        s.record("useDefaultShareTheme");
    }
    // The flag is kept for sheets presented later as well as applied to the one on screen.
    s.defaultTheme_ = true;
    if (s.sheet_) s.sheet_->setDefaultTheme(true);
}

// The sheet goes; a chosen platform is shared and answered on the next turn
// of the main loop, as a real share would return later.
void ShareSheetService::closeSheet(const std::string& platform) {
    if (sheet_) sheet_->removeFromSuperview();
    sheet_.reset();
    // The delegate is copied so this share's callbacks, including the queued ones, go to the
    // delegate it was presented with.
    auto delegate = delegate_;
    int closedKind;
    {
        std::lock_guard lock(mutex_);
        closedKind = closedViewKind_;
    }
    // An empty platform is a cancel: only shareViewDidClose is called, right away, and nothing is
    // added to shares_.
    if (platform.empty()) {
        {
            std::lock_guard lock(mutex_);
            record("cancel");
        }
        if (auto d = delegate.lock()) d->shareViewDidClose(closedKind);
        return;
    }
    if (auto d = delegate.lock()) d->shareDidSelectPlatform(platform);
    // The settings are read before the lock is taken, since the read may warn on stderr.
    const Answer configured = answerFromSettings();
    ShareResponse response;
    {
        std::lock_guard lock(mutex_);
        record("share " + platform);
        std::string text = lastShare_ ? lastShare_->text : "";
        shares_.emplace_back(platform, text);
        // The platform's own answer comes first, then setAnswer's, then the settings. Example:
        // after setAnswerForPlatform("sina", {0, 500}) a sina share answers 500, while qzone falls
        // back to setAnswer or, unset, to kind 0 and status 200.
        Answer answer = answerFor(platform).value_or(configured);
        // data maps the platform to the shared text, e.g. {"sina": "hi"}; the text is empty when
        // no share was presented.
        response = {answer.kind, answer.statusCode, {{platform, text}}};
    }
    // Queued on the main queue: shareDidSelectPlatform is heard now, and the answer comes on a
    // later turn. The captured response and kind ignore configuration changed in between, and a
    // delegate gone by then hears nothing.
    core::Queue::main()->async([delegate, response, closedKind] {
        auto d = delegate.lock();
        if (!d) return;
        d->shareDidRespond(response);
        d->shareDidFinish(response);
        d->shareViewDidClose(closedKind);
    });
}

bool ShareSheetService::choosePlatform(const std::string& platform) {
    // Only a platform with a button on the sheet now shown can be chosen; an empty name would mean
    // cancel, so it is refused.
    if (!sheet_ || platform.empty() || !sheet_->buttonFor(platform)) return false;
    closeSheet(platform);
    return true;
}

bool ShareSheetService::cancelSheet() {
    if (!sheet_) return false;
    closeSheet("");
    return true;
}

std::shared_ptr<ShareSheetView> ShareSheetService::visibleSheet() const {
    return sheet_;
}

std::optional<ShareSheetService::Answer> ShareSheetService::answerFor(const std::string& platform) const {
    auto it = platformAnswers_.find(platform);
    // A platform without its own answer falls back to answer_, which may itself be unset.
    return it != platformAnswers_.end() ? it->second : answer_;
}

ShareSheetService::Answer ShareSheetService::answerFromSettings() {
    // A setting that is set but unreadable (named on stderr) answers as a
    // failed share, never as a success.
    auto chosen = [](const char* key, int unset, int unreadable) {
        // An unset key keeps the default, and a set key is read as a whole number; if that fails,
        // kUnreadableAnswer is used. Example: share.statusCode "abc" gives status -1, while no key
        // gives 200.
        if (!core::Settings::get(key)) return unset;
        return StandInSetting::integer(key).value_or(unreadable);
    };
    Answer answer;
    answer.kind = chosen("share.responseKind", answer.kind, kUnreadableAnswer);
    answer.statusCode = chosen("share.statusCode", answer.statusCode, kUnreadableAnswer);
    return answer;
}

void ShareSheetService::setAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void ShareSheetService::setAnswerForPlatform(const std::string& platform, Answer answer) {
    std::lock_guard lock(mutex_);
    platformAnswers_[platform] = answer;
}

void ShareSheetService::setClosedViewKind(int kind) {
    std::lock_guard lock(mutex_);
    closedViewKind_ = kind;
}

std::vector<std::string> ShareSheetService::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::string ShareSheetService::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::string ShareSheetService::weChatAppId() const {
    std::lock_guard lock(mutex_);
    return weChatAppId_;
}

std::string ShareSheetService::weChatUrl() const {
    std::lock_guard lock(mutex_);
    return weChatUrl_;
}

std::optional<ShareSheetService::Share> ShareSheetService::lastShare() const {
    std::lock_guard lock(mutex_);
    return lastShare_;
}

std::vector<std::pair<std::string, std::string>> ShareSheetService::sharesMade() const {
    std::lock_guard lock(mutex_);
    return shares_;
}

void ShareSheetService::reset() {
    {
        std::lock_guard lock(mutex_);
        appKey_.clear();
        weChatAppId_.clear();
        weChatUrl_.clear();
        log_.clear();
        lastShare_.reset();
        shares_.clear();
        answer_.reset();
        platformAnswers_.clear();
        closedViewKind_ = 0;
    }
    // The main-thread state is cleared after the lock is released.
    if (sheet_) sheet_->removeFromSuperview();
    sheet_.reset();
    delegate_.reset();
    defaultTheme_ = false;
}

} // namespace services
