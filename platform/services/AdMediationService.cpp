/*
 * Simulates ad mediation on the main queue. Each banner is a grey 320x50 view recorded in banners_
 * with weak references to the view and its delegate. After bannerDelay_, a timer adds the ad mark
 * and a tap recognizer, then tells the delegate. A tap opens a full-screen cover through
 * presentFullScreen, and the interstitial of a key opens the same kind of cover once
 * interstitialDelay_ has made it ready. shown_ tracks the cover, and both openers refuse while one
 * is still attached, so only one opens at a time. Every public call is appended to the log under
 * mutex_.
 */
#include "platform/services/AdMediationService.h"

#include "platform/core/Queue.h"
#include "platform/services/StandInLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace services {
namespace {

// A clear, centred, white bold label. Banners use it at size 14 filling their bounds, and the
// cover uses it at size 28.
std::shared_ptr<ui::Label> adMark(const ui::Rect& frame, double fontSize) {
    auto label = ui::View::make<ui::Label>(frame);
    label->setText("广告 · AD");
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::boldSystem(fontSize));
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

} // namespace

// Holds the view weakly so the registry does not keep a discarded banner alive; expired entries
// are pruned at the next createBannerView.
struct AdMediationService::Banner {
    std::weak_ptr<ui::View> view;
    std::weak_ptr<AdBannerDelegate> delegate;
    std::string appKey;
};

// `ready` is set once, when the initialisation timer fires.
struct AdMediationService::Interstitial {
    std::string appKey;
    std::weak_ptr<InterstitialDelegate> delegate;
    bool ready = false;
};

// Never destroyed: screens that outlive static destruction at exit still call it.
AdMediationService& AdMediationService::shared() {
    static auto* instance = new AdMediationService;
    return *instance;
}

// Appends to log_ under mutex_ and also forwards the call, tagged "AdMediation", to StandInLog.
void AdMediationService::record(const std::string& call) {
    std::lock_guard lock(mutex_);
    log_.push_back(call);
    StandInLog::record("AdMediation", call);
}

std::shared_ptr<ui::View> AdMediationService::createBannerView(const std::string& appKey, int type,
                                                               std::weak_ptr<AdBannerDelegate> delegate) {
    record("createBannerView type " + std::to_string(type));
    // The size is fixed; `type` is only logged.
    auto view = ui::View::make({0, 0, 320, 50});
    view->setBackgroundColor(ui::Color::rgb255(60, 60, 70));
    auto banner = std::make_shared<Banner>(Banner{view, std::move(delegate), appKey});
    std::erase_if(banners_, [](const auto& b) { return b->view.expired(); });
    banners_.push_back(banner);
    if (bannerDelay_) {
        // Both the timer and the tap hold the entry weakly. banners_ owns it, so after reset() or
        // pruning, a pending fill and later taps do nothing.
        std::weak_ptr<Banner> weak = banner;
        core::Queue::main()->after(*bannerDelay_, [weak] {
            auto b = weak.lock();
            auto v = b ? b->view.lock() : nullptr;
            if (!v) return;
            // The mark takes the banner's bounds at the moment the ad arrives.
            auto mark = adMark(v->bounds(), 14);
            v->addSubview(mark);
            auto tap = std::make_shared<ui::TapGestureRecognizer>();
            tap->addTarget([weak](ui::GestureRecognizer&) {
                if (auto tapped = weak.lock()) AdMediationService::shared().openBannerAd(tapped);
            });
            v->addGestureRecognizer(tap);
            // The delegate hears only after the mark and tap are in place.
            if (auto d = b->delegate.lock()) d->bannerDidReceiveAd(*v);
        });
    }
    return view;
}

void AdMediationService::detachBannerDelegate(const std::shared_ptr<ui::View>& banner) {
    record("detachBannerDelegate");
    // Matches by view identity. Later fills, clicks and dismissals of that banner then find no
    // delegate.
    for (auto& b : banners_)
        if (b->view.lock() == banner) b->delegate.reset();
}

std::optional<std::string> AdMediationService::bannerAppKey(const std::shared_ptr<ui::View>& banner) const {
    for (const auto& b : banners_)
        if (banner && b->view.lock() == banner) return b->appKey;
    return std::nullopt;
}

void AdMediationService::openBannerAd(const std::shared_ptr<Banner>& banner) {
    record("bannerClicked");
    auto view = banner->view.lock();
    // Clicks are ignored while any cover is on screen, whether it belongs to a banner or the
    // interstitial.
    if (!view || shownInterstitial()) return;
    if (auto d = banner->delegate.lock()) {
        d->bannerDidClick(*view);
        d->bannerWillPresentFullScreen(*view);
    }
    std::weak_ptr<Banner> weak = banner;
    // Dismissal is reported only if both the banner view and its delegate still exist when the
    // cover closes.
    presentFullScreen([weak] {
        auto b = weak.lock();
        auto v = b ? b->view.lock() : nullptr;
        auto d = b ? b->delegate.lock() : nullptr;
        if (v && d) d->bannerDidDismissFullScreen(*v);
    });
}

std::shared_ptr<ui::View> AdMediationService::presentFullScreen(std::function<void()> closed) {
    auto window = ui::Application::shared().keyWindow();
    // Without a key window nothing is shown and null is returned, which makes
    // showMediationInterstitial return false.
    if (!window) return nullptr;
    auto b = window->bounds();
    auto cover = ui::View::make(b);
    cover->setBackgroundColor(ui::Color::rgba(0.1, 0.1, 0.15, 0.95));
    cover->addSubview(adMark({0, b.height() / 2 - 30, b.width(), 60}, 28));
    auto close = ui::View::make<ui::Button>({b.width() - 54, 24, 44, 44});
    close->setTitle(std::string("✕"));
    std::weak_ptr<ui::View> weakCover = cover;
    // The closure holds the cover weakly so the button, which lives inside the cover, does not
    // keep it alive.
    close->addTarget(
        cover, "close",
        [weakCover, closed = std::move(closed)] {
            // Detaching the cover makes shownInterstitial return null, so another cover may open.
            if (auto c = weakCover.lock()) c->removeFromSuperview();
            if (closed) closed();
        },
        ui::ControlEvent::TouchUpInside);
    cover->addSubview(close);
    window->addSubview(cover);
    // Held weakly; the window's view tree owns the cover.
    shown_ = cover;
    return cover;
}

// The pointer is owned by interstitials_ and stays valid until reset() clears it.
AdMediationService::Interstitial* AdMediationService::find(const std::string& appKey) {
    for (auto& i : interstitials_)
        if (i->appKey == appKey) return i.get();
    return nullptr;
}

void AdMediationService::interstitialForAppKey(const std::string& appKey) {
    record("interstitialForAppKey");
    // Repeated calls for a key neither add a second entry nor restart the timer.
    if (find(appKey)) return;
    auto ad = std::make_shared<Interstitial>();
    ad->appKey = appKey;
    interstitials_.push_back(ad);
    // A nullopt delay means the ad never becomes ready.
    if (!interstitialDelay_) return;
    std::weak_ptr<Interstitial> weak = ad;
    core::Queue::main()->after(*interstitialDelay_, [weak] {
        auto a = weak.lock();
        if (!a) return;
        a->ready = true;
        if (auto d = a->delegate.lock()) {
            // A delegate set after the timer fires hears neither call, though `ready` is still
            // true.
            d->interstitialDidLoadAd();
            d->interstitialDidFinishInit();
        }
    });
}

void AdMediationService::setInterstitialDelegate(const std::string& appKey,
                                                 std::weak_ptr<InterstitialDelegate> delegate) {
    record("setInterstitialDelegate");
    // For an unknown key the delegate is dropped, so interstitialForAppKey has to come first.
    if (auto ad = find(appKey)) ad->delegate = std::move(delegate);
}

bool AdMediationService::showMediationInterstitial(const std::string& appKey, bool animated) {
    record(std::string("showMediationInterstitial ") + (animated ? "YES" : "NO"));
    auto ad = find(appKey);
    if (!ad || !ad->ready || shownInterstitial()) return false;
    // `animated` is only logged.
    return presentFullScreen(nullptr) != nullptr;
}

std::shared_ptr<ui::View> AdMediationService::shownInterstitial() const {
    auto v = shown_.lock();
    // A cover counts as shown only while it is attached to a superview.
    return v && v->superview() ? v : nullptr;
}

void AdMediationService::setBannerFillDelay(std::optional<double> seconds) {
    bannerDelay_ = seconds;
}
void AdMediationService::setInterstitialInitDelay(std::optional<double> seconds) {
    interstitialDelay_ = seconds;
}

std::vector<std::string> AdMediationService::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void AdMediationService::reset() {
    std::lock_guard lock(mutex_);
    // Restores the default 1- and 2-second delays. A cover still on screen stays there, but it is
    // forgotten by shown_.
    bannerDelay_ = 1.0;
    interstitialDelay_ = 2.0;
    banners_.clear();
    interstitials_.clear();
    shown_.reset();
    log_.clear();
}

} // namespace services
