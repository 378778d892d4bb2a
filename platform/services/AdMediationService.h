#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace services {

// Told about a banner; every call has a default.
class AdBannerDelegate {
  public:
    virtual ~AdBannerDelegate() = default;
    virtual void bannerDidReceiveAd(ui::View& /*banner*/) {}
    virtual void bannerDidFailToReceiveAd(ui::View& /*banner*/) {}
    virtual void bannerDidClick(ui::View& /*banner*/) {}
    // Whether the service itself removes the banner when its close mark is tapped.
    virtual bool bannerShouldHandleClose(ui::View& /*banner*/) { return true; }
    virtual void bannerDidRemove(ui::View& /*banner*/) {}
    // A banner's tap opens a full-screen view over the app, and closes it.
    virtual void bannerWillPresentFullScreen(ui::View& /*banner*/) {}
    virtual void bannerDidDismissFullScreen(ui::View& /*banner*/) {}
    virtual void mediationDidFinishInit() {}
    virtual std::shared_ptr<ui::ViewController> presentingViewControllerForAd() { return nullptr; }
};

// Told about the full-screen ad; every call has a default.
class InterstitialDelegate {
  public:
    virtual ~InterstitialDelegate() = default;
    virtual void interstitialDidFinishInit() {}
    virtual void interstitialDidLoadAd() {}
    virtual std::shared_ptr<ui::ViewController> presentingViewControllerForInterstitial() { return nullptr; }
};

// Stand-in for the ad-mediation SDK. Banners are views keyed by the
// mediation key whose ad "arrives" after a configurable time on the clock;
// a tap on an arrived ad opens a full-screen ad view over the key window
// (the delegate hears before it opens and after it closes);
// the full-screen ad of a key is shared, reports its initialisation, and
// shows over the key window until closed. Every ad is a plainly marked view
// of our own art ("广告"). A log keeps what was asked. Main thread.
class AdMediationService {
  public:
    static AdMediationService& shared();

    std::shared_ptr<ui::View> createBannerView(const std::string& appKey, int type,
                                               std::weak_ptr<AdBannerDelegate> delegate);
    // The banner stops calling its delegate.
    void detachBannerDelegate(const std::shared_ptr<ui::View>& banner);
    // The mediation key a live banner was made with; nullopt for an unknown view.
    std::optional<std::string> bannerAppKey(const std::shared_ptr<ui::View>& banner) const;

    // The one full-screen ad object of `appKey` (created, and starting its
    // initialisation, at the first call).
    void interstitialForAppKey(const std::string& appKey);
    void setInterstitialDelegate(const std::string& appKey, std::weak_ptr<InterstitialDelegate> delegate);
    // Shows the ad over the key window when it is ready; false otherwise.
    bool showMediationInterstitial(const std::string& appKey, bool animated);
    // The full-screen ad on screen (a banner's or the interstitial), if any;
    // closing it is a tap on its close button.
    std::shared_ptr<ui::View> shownInterstitial() const;

    // Configuration: seconds until a banner's ad arrives (nullopt: never)
    // and until a full-screen ad has initialised (nullopt: never).
    void setBannerFillDelay(std::optional<double> seconds);
    void setInterstitialInitDelay(std::optional<double> seconds);

    std::vector<std::string> log() const;
    void reset();

  private:
    struct Banner;
    struct Interstitial;
    AdMediationService() = default;
    void record(const std::string& call);
    Interstitial* find(const std::string& appKey);
    // A full-screen ad view over the key window; `closed` runs when its close button is tapped.
    std::shared_ptr<ui::View> presentFullScreen(std::function<void()> closed);
    void openBannerAd(const std::shared_ptr<Banner>& banner);

    mutable std::mutex mutex_;
    std::optional<double> bannerDelay_ = 1.0, interstitialDelay_ = 2.0;
    std::vector<std::shared_ptr<Banner>> banners_;
    std::vector<std::shared_ptr<Interstitial>> interstitials_;
    std::weak_ptr<ui::View> shown_;
    std::vector<std::string> log_;
};

} // namespace services
