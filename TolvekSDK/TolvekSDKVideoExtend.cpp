/*
 * Runs rewarded video ads from two networks behind one process-wide object that callers can also
 * reach by selector name. Preload starts both networks with configured ids; the first
 * platform-config notification sets each network's share and may replace those ids. A play is
 * picked by share and falls back to whichever network is ready; it starts either directly or from
 * a draggable floating button. Network callbacks report to the caller's completion with phase 0 on
 * start and phase 1 with the reward result. Button plays also start a countdown that blocks the
 * button until it ends.
 */
#include "TolvekSDK/TolvekSDKVideoExtend.h"
#include "TolvekSDK/TolvekSDKNotifications.h"
#include "TolvekSDK/TolvekSDKRandom.h"
#include "TolvekSDK/TolvekSDKToolsToast.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "TolvekSDK/TolvekSDKVideoExtendBridge.h"
#include "TolvekSDK/TolvekSDkCustomLabel.h"
#include "platform/core/Bundle.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Group.h"
#include "platform/core/Log.h"
#include "platform/core/Queue.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include <algorithm>
#include <cstdio>
#include <map>

using nlohmann::json;

namespace {

// User-defaults key recording which network played last: 0 for network A, 1 for network B.
constexpr const char* kPlatformKey = "tolveksdkvideoPlat";
constexpr const char* kDefaultTitle = "免费金币";
constexpr const char* kNoVideo = "暂时没有可播放的视频!";
constexpr const char* kSkipped = "跳过视频无法获得奖励!";
constexpr const char* kWaitForCooldown = "倒计时结束后方可再次观看!";

std::shared_ptr<ui::ViewController> rootViewController() {
    auto window = ui::Application::shared().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

void toast(const std::string& text) {
    TolvekSDKToolsToast::makeText(text)->setGravity(TolvekSDKToolsToast::kGravityBottom)->show();
}

// An id that is unset or empty counts as missing, so configuration values may fill it.
bool isEmpty(const std::optional<std::string>& id) {
    return !id || id->empty();
}

std::optional<std::string> text(const core::Value& v) {
    return v.data.is_string() ? std::optional<std::string>(v.data.get<std::string>()) : std::nullopt;
}

// A value carrying no completion block gives a null completion, and callers check for that before
// calling it.
TolvekSDKVideoCompletion blockOf(const core::Value& v) {
    auto block = v.blockAs<TolvekSDKVideoCompletion>();
    return block ? *block : nullptr;
}

} // namespace

// One instance per process, built on first call. The config observer is attached only after a
// shared_ptr owns the object, since weak_from_this is empty inside the constructor.
std::shared_ptr<TolvekSDKVideoExtend> TolvekSDKVideoExtend::defaultExtend() {
    return core::SharedInstance<TolvekSDKVideoExtend>::ofProcess().get([] {
        auto extend = std::make_shared<TolvekSDKVideoExtend>();
        extend->observePlatformConfig();
        return extend;
    });
}

void TolvekSDKVideoExtend::resetForTesting() {
    core::SharedInstance<TolvekSDKVideoExtend>::ofProcess().reset();
}

// Exposes defaultExtend by name through the class registry, then registers the bridge class.
void TolvekSDKVideoExtend::registerClass() {
    auto cls = std::make_shared<core::Object>();
    cls->define("defaultExtend",
                [](const std::vector<core::Value>&) { return core::Value(defaultExtend()); });
    core::ClassRegistry::shared().registerClass("TolvekSDKVideoExtend", cls);
    TolvekSDKVideoExtendBridge::registerClass();
}

// Makes each public method callable by selector name; a missing argument reads as an empty value
// rather than an out-of-range access.
TolvekSDKVideoExtend::TolvekSDKVideoExtend() {
    using Args = const std::vector<core::Value>&;
    auto arg = [](Args args, size_t i) { return i < args.size() ? args[i] : core::Value(); };
    define("preload", [this](Args) {
        preload();
        return core::Value();
    });
    define("setNetworkAAppId", [this, arg](Args args) {
        setNetworkAAppId(text(arg(args, 0)));
        return core::Value();
    });
    define("setNetworkBGameId", [this, arg](Args args) {
        setNetworkBGameId(text(arg(args, 0)));
        return core::Value();
    });
    define("openVideoAdWithCompletionHandler", [this, arg](Args args) {
        return core::Value(json(openVideoAdWithCompletionHandler(blockOf(arg(args, 0)))));
    });
    define("videoValid", [this](Args) { return core::Value(json(videoValid())); });
    define("setTitleString", [this, arg](Args args) {
        setTitleString(text(arg(args, 0)));
        return core::Value();
    });
    define("showVideoAdBtnWithViewWithCompletionHandler", [this, arg](Args args) {
        core::Value first = arg(args, 0);
        auto view = first.blockAs<std::shared_ptr<ui::View>>();
        showVideoAdBtnWithViewWithCompletionHandler(view ? *view : nullptr, blockOf(arg(args, 1)));
        return core::Value();
    });
    define("showVideoAdBtnWithCompletionHandler", [this, arg](Args args) {
        showVideoAdBtnWithCompletionHandler(blockOf(arg(args, 0)));
        return core::Value();
    });
    // Takes an object with numeric x and y fractions of the attached view; a missing or
    // non-numeric coordinate counts as 0.
    define("changeAdTouchPosition", [this, arg](Args args) {
        json p = arg(args, 0).data;
        auto coordinate = [&p](const char* key) {
            return p.is_object() && p.contains(key) && p[key].is_number() ? p[key].get<double>() : 0.0;
        };
        changeAdTouchPosition({coordinate("x"), coordinate("y")});
        return core::Value();
    });
    define("hideVideoAdBtn", [this](Args) {
        hideVideoAdBtn();
        return core::Value();
    });
}

// Platform ad configuration: only the first notification is read.

void TolvekSDKVideoExtend::observePlatformConfig() {
    std::weak_ptr<TolvekSDKVideoExtend> weak = weak_from_this();
    configObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        TolvekSDKAdPlatformConfigNotification, core::Queue::main(), [weak](const core::Notification& n) {
            auto self = weak.lock();
            // A cleared observer means the first notification was already handled, so any later
            // delivery is ignored.
            if (!self || !self->configObserver_) return;
            self->applyPlatformConfig(n.userInfo.is_object() ? n.userInfo.value("adconfig", json()) : json());
            core::NotificationCenter::defaultCenter().removeObserver(*self->configObserver_);
            self->configObserver_.reset();
        });
}

// Collects scenes by sceneKey, where a later duplicate replaces an earlier one, and reads only the
// crv_Video scene. Unity3dVideo entries set network B's id candidate and share, and VungleVideo
// entries set network A's; a later entry of the same key overwrites an earlier one. Shares apply
// as read, but ids are taken only under the condition below.
void TolvekSDKVideoExtend::applyPlatformConfig(const json& adconfig) {
    std::map<std::string, json> scenes;
    if (adconfig.is_array())
        for (const auto& scene : adconfig)
            if (scene.is_object() && scene.contains("sceneKey") && scene.contains("platformAdRatios") &&
                scene["sceneKey"].is_string())
                scenes[scene["sceneKey"].get<std::string>()] = scene["platformAdRatios"];
    std::optional<std::string> candidateA, candidateB;
    auto video = scenes.find("crv_Video");
    if (video != scenes.end() && video->second.is_array()) {
        for (const auto& entry : video->second) {
            if (!entry.is_object() || !entry.contains("adPlatformKey") || !entry["adPlatformKey"].is_string())
                continue;
            // A share that is no whole number skips its entry; a negative one
            // reads as unsigned, as the phone compares it.
            auto ratio = TolvekSDKUtilInner::wholeNumberField(entry, "ratio", 0);
            if (!ratio) continue;
            auto share = static_cast<unsigned long>(*ratio);
            std::optional<std::string> id;
            json configuration = entry.value("configuration", json());
            // The id is the string "value" of the first configuration object; otherwise the
            // candidate stays nullopt.
            if (configuration.is_array() && !configuration.empty() && configuration[0].is_object()) {
                json value = configuration[0].value("value", json());
                if (value.is_string()) id = value.get<std::string>();
            }
            std::string key = entry["adPlatformKey"].get<std::string>();
            if (key == "Unity3dVideo") {
                candidateB = id;
                networkBPercentage_ = share;
            } else if (key == "VungleVideo") {
                candidateA = id;
                networkAPercentage_ = share;
            }
        }
    }
    // An id is replaced only when it is missing and preload has set getServerConfig_ after falling
    // back to the configuration file.
    if (isEmpty(networkAAppId_) && getServerConfig_) networkAAppId_ = candidateA;
    if (isEmpty(networkBGameId_) && getServerConfig_) networkBGameId_ = candidateB;
}

// Starting the networks.

void TolvekSDKVideoExtend::preload() {
    auto self = shared_from_this();
    // With no id set beforehand, the configuration file supplies one, and the flag lets the
    // platform config replace it later.
    if (isEmpty(networkAAppId_)) {
        networkAAppId_ = TolvekSDKUtilInner::configString({"VideoAds", "Vungle", "appid"});
        getServerConfig_ = true;
    }
    auto a = services::VideoAdNetworkA::sharedInstance();
    networkAInstance_ = a;
    a->startVideoNetwork(networkAAppId_.value_or(""));
    a->setLoggingEnabled(true);
    a->setLogger(std::weak_ptr<services::VideoAdNetworkALogger>(self));
    a->setDelegate(std::weak_ptr<services::VideoAdNetworkADelegate>(self));

    if (isEmpty(networkBGameId_)) {
        networkBGameId_ = TolvekSDKUtilInner::configString({"VideoAds", "UnityAds", "GameID"});
        getServerConfig_ = true;
    }
    auto b = services::VideoAdNetworkB::sharedInstance();
    networkBInstance_ = b;
    b->startVideoNetwork(networkBGameId_.value_or(""), rootViewController());
    b->setDelegate(std::weak_ptr<services::VideoAdNetworkBDelegate>(self));
}

void TolvekSDKVideoExtend::networkLog(const std::string& message) {
    core::Log::info("[VideoA] " + message);
}

// Playing.

int TolvekSDKVideoExtend::choosePlatform() const {
    // Draws r in 0..99. With a network A share of 30, r from 0 to 29 picks A (0) and the rest pick
    // B (1). A share of 100 or more always picks A, and a share of 0 always picks B.
    unsigned long r = static_cast<unsigned long>(TolvekSDKRandom::next()) % 100;
    return r < networkAPercentage_ ? 0 : 1;
}

// Direct plays bypass the floating button, so the start and finish callbacks skip the cooldown and
// the button re-show.
bool TolvekSDKVideoExtend::openVideoAdWithCompletionHandler(TolvekSDKVideoCompletion completion) {
    isDirect_ = true;
    uniqueBlock_ = std::move(completion);
    return playVideoWithPlatform(choosePlatform());
}

// Tries the preferred network, then the other, and records the network actually played under
// kPlatformKey. Returns false, with a toast, only when neither network is ready.
bool TolvekSDKVideoExtend::playVideoWithPlatform(int platform) {
    auto& defaults = core::UserDefaults::standardUserDefaults();
    if (platform == 0) {
        if (networkAReady_) {
            playNetworkAVideo();
            defaults.setObject(kPlatformKey, 0);
        } else if (networkBReady_) {
            playNetworkBVideo();
            defaults.setObject(kPlatformKey, 1);
        } else {
            toast(kNoVideo);
            return false;
        }
        return true;
    }
    if (networkBReady_) {
        defaults.setObject(kPlatformKey, 1);
        playNetworkBVideo();
    } else if (networkAReady_) {
        defaults.setObject(kPlatformKey, 0);
        playNetworkAVideo();
    } else {
        toast(kNoVideo);
        return false;
    }
    return true;
}

void TolvekSDKVideoExtend::playNetworkAVideo() {
    auto a = networkAInstance_.lock();
    // If the shared network A object has gone away, it is fetched, started again with the stored
    // id and reattached to this object before playing.
    if (!a) {
        auto self = shared_from_this();
        a = services::VideoAdNetworkA::sharedInstance();
        networkAInstance_ = a;
        a->startVideoNetwork(networkAAppId_.value_or(""));
        a->setLogger(std::weak_ptr<services::VideoAdNetworkALogger>(self));
        a->setDelegate(std::weak_ptr<services::VideoAdNetworkADelegate>(self));
    }
    std::string error;
    // A failed play is logged only when the network gave an error text.
    if (!a->playNetworkAd(rootViewController(), &error) && !error.empty())
        core::Log::info("VideoAdNetworkA play error: " + error);
}

bool TolvekSDKVideoExtend::playNetworkBVideo() {
    auto b = networkBInstance_.lock();
    // False when network B's instance no longer exists or when it declines to show.
    return b && b->showNetworkAd();
}

// Called when a video begins. A button-started play begins the cooldown and hides the button; the
// completion, if set, then gets phase 0 with no reward.
void TolvekSDKVideoExtend::videoStarted() {
    if (!isDirect_) {
        hasbeenPlay();
        hideVideoAdBtn();
    }
    if (auto block = uniqueBlock_) block(0, false);
}

// Network A tells in the close's view info whether the video was watched to
// the end; only then is it a reward, as with network B. A close that does not
// say so is no proof.
void TolvekSDKVideoExtend::networkAdWillClose(const json& viewInfo, bool) {
    // completedView counts as watched when it is true or a non-zero number; a missing key, any
    // other type or non-object info counts as skipped.
    auto completed = viewInfo.is_object() ? viewInfo.find("completedView") : viewInfo.end();
    const bool watched = viewInfo.is_object() && completed != viewInfo.end() &&
                         (completed->is_boolean() ? completed->get<bool>()
                                                  : completed->is_number() && completed->get<double>() != 0);
    if (watched) {
        core::Log::info("成功观看视频后退出");
    } else {
        core::Log::info("跳过视频后退出");
        toast(kSkipped);
    }
    playFinished(watched);
}

// Network B's end callback: a skipped video shows a toast and reports no reward, while a full view
// reports a reward.
void TolvekSDKVideoExtend::networkVideoCompleted(const std::string&, bool skipped) {
    core::Log::info(std::string("视频播放结束: ") + (skipped ? "跳过" : "正常看完"));
    if (skipped) toast(kSkipped);
    playFinished(!skipped);
}

// On a button play, the button is shown again with the same completion before that completion gets
// phase 1 and the reward result. The style, model and scale arguments are ignored by the method it
// calls.
void TolvekSDKVideoExtend::playFinished(bool success) {
    if (!isDirect_)
        showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
            currentSytle_, currentUI_, currentModel_, currentPack_.wScale, currentPack_.hScale,
            currentPack_.xOffset, currentPack_.yOffset, uniqueBlock_);
    if (auto block = uniqueBlock_) block(1, success);
}

// Cooldown.

std::string TolvekSDKVideoExtend::countdownText(long seconds) {
    // Pads single digits, so 7 gives "00:07" and 45 gives "00:45"; the count is whole seconds and
    // is not split into minutes.
    char text[32];
    std::snprintf(text, sizeof text, seconds < 10 ? "00:0%ld" : "00:%ld", seconds);
    return text;
}

// The caption shown when no cooldown runs: the title that was set, otherwise the default title.
std::string TolvekSDKVideoExtend::idleCaption() const {
    return titleString_ ? *titleString_ : kDefaultTitle;
}

// Restarts the cooldown. Any running timer is stopped first so that only one ticks per second, and
// the caption shows the full count at once.
void TolvekSDKVideoExtend::hasbeenPlay() {
    seconds_ = kCooldownSeconds;
    if (gobalTimer_) gobalTimer_->invalidate();
    gobalTimer_.reset();
    std::weak_ptr<TolvekSDKVideoExtend> weak = weak_from_this();
    gobalTimer_ = core::Timer::scheduled(
        1.0, true,
        [weak](core::Timer&) {
            // The timer holds this object weakly, so ticks after it is gone do nothing.
            if (auto self = weak.lock()) self->timeCount();
        },
        core::RunLoopMode::Default);
    if (timerLabel_) timerLabel_->setText(countdownText(seconds_));
}

// Each tick lowers the count. When it falls below 1, the timer stops and the caption returns to
// the idle title, so seconds_ rests at 0 and button taps can play again.
void TolvekSDKVideoExtend::timeCount() {
    --seconds_;
    if (timerLabel_) timerLabel_->setText(countdownText(seconds_));
    if (seconds_ < 1 && gobalTimer_) {
        gobalTimer_->invalidate();
        gobalTimer_.reset();
        if (timerLabel_) timerLabel_->setText(idleCaption());
    }
}

// The floating button.

std::shared_ptr<ui::Image> TolvekSDKVideoExtend::getImageFilePathByName(const std::string& name) {
    // Null when the resource bundle or the named PNG under tolvekSDKVideo is missing.
    auto bundle = core::Bundle::mainBundle().subBundle("TolvekSDKResource.bundle");
    auto path = bundle ? bundle->pathForResource("tolvekSDKVideo/" + name, "png") : std::nullopt;
    return path ? ui::Image::imageWithContentsOfFile(*path) : nullptr;
}

void TolvekSDKVideoExtend::showVideoAdBtnWithViewWithCompletionHandler(const std::shared_ptr<ui::View>& view,
                                                                       TolvekSDKVideoCompletion completion) {
    // The host view is held weakly (attachView_ is locked before use), and the callbacks switch to
    // button mode.
    ui::Application::shared().setStatusBarHidden(true);
    attachView_ = view;
    isDirect_ = false;
    uniqueBlock_ = std::move(completion);
    ui::Size area = view ? view->bounds().size : ui::Size{};
    // Scales the button by the host's shorter side over 640, so a 320 by 568 view gives 0.5. With
    // no view the size is zero and the ratio is 0.
    transformRatio_ = std::min(area.width, area.height) / 640;

    // The image view and label are built once and reused on later shows; the label is as wide as
    // the image and sits just below it.
    if (!adTouch_) adTouch_ = std::make_shared<ui::ImageView>(getImageFilePathByName("plurtex"));
    const ui::Size image = adTouch_->bounds().size;
    if (!timerLabel_) {
        timerLabel_ = std::make_shared<TolvekSDkCustomLabel>();
        timerLabel_->setFrame({0, 0, image.width, 20});
    }
    timerLabel_->setText(seconds_ < 1 ? idleCaption() : countdownText(seconds_));
    timerLabel_->setTextAlignment(ui::TextAlignment::Center);
    timerLabel_->setNumberOfLines(1);
    timerLabel_->setTextColor(ui::Color::rgba(214 / 255.0, 65 / 255.0, 0, 1));
    timerLabel_->setCenter({image.width / 2, image.height + timerLabel_->bounds().height() / 2});
    timerLabel_->setFont(ui::Font::system(20));
    adTouch_->addSubview(timerLabel_);

    adTouch_->setTransform(ui::AffineTransform::scale(transformRatio_, transformRatio_));
    adTouch_->setUserInteractionEnabled(true);
    // A remembered point of (0,0) means none is set yet, so the button goes to the top-left
    // corner: a 100 by 100 image at ratio 0.5 is centered at (25,25).
    if (rememberPoint_ == ui::Point{0, 0})
        rememberPoint_ = {image.width / 2 * transformRatio_, image.height / 2 * transformRatio_};
    adTouch_->setCenter(rememberPoint_);
    if (view) view->addSubview(adTouch_);

    // One recognizer and one tap area, however often the button is shown.
    const auto& recognizers = adTouch_->gestureRecognizers();
    bool hasPan = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& g) {
        return dynamic_cast<ui::PanGestureRecognizer*>(g.get()) != nullptr;
    });
    std::weak_ptr<TolvekSDKVideoExtend> weak = weak_from_this();
    if (!hasPan) {
        auto pan = std::make_shared<ui::PanGestureRecognizer>();
        pan->addTarget(weak_from_this(), "touchInsideDeal", [weak](ui::GestureRecognizer& g) {
            if (auto self = weak.lock()) self->touchInsideDeal(g);
        });
        adTouch_->addGestureRecognizer(pan);
    }
    // The transparent tap button is found again by kButtonTag, which dealAdBtnAction also uses.
    if (!std::dynamic_pointer_cast<ui::Button>(adTouch_->viewWithTag(kButtonTag))) {
        auto button = ui::Button::withType(ui::ButtonType::Custom, {0, 0, image.width, image.height});
        button->setCenter({image.width / 2, image.height / 2});
        button->setBackgroundColor(ui::Color::clear());
        button->addTarget(
            weak_from_this(), "dealAdBtnAction",
            [weak] {
                if (auto self = weak.lock()) self->dealAdBtnAction();
            },
            ui::ControlEvent::TouchUpInside);
        adTouch_->addSubview(button);
        button->setTag(kButtonTag);
    }
}

void TolvekSDKVideoExtend::showVideoAdBtnWithCompletionHandler(TolvekSDKVideoCompletion completion) {
    auto root = rootViewController();
    showVideoAdBtnWithViewWithCompletionHandler(root ? root->view() : nullptr, std::move(completion));
}

void TolvekSDKVideoExtend::
    showVideoAdBtnWithStyleUIModelScaleWithWidthHeightOffsetWithXYWithCompletionHandler(
        int, int, int, float, float, float, float, TolvekSDKVideoCompletion completion) {
    showVideoAdBtnWithCompletionHandler(std::move(completion));
}

// Began stores the finger's offset from the center so the button does not jump under the finger.
// Changed keeps that offset, and Ended snaps the button and remembers where it landed.
void TolvekSDKVideoExtend::touchInsideDeal(ui::GestureRecognizer& recognizer) {
    if (!dynamic_cast<ui::PanGestureRecognizer*>(&recognizer) || !adTouch_) return;
    auto superview = adTouch_->superview();
    ui::Point p = recognizer.locationInView(superview);
    switch (recognizer.state()) {
    case ui::GestureState::Began: {
        ui::Point c = adTouch_->center();
        adTouchBeganPoint_ = {p.x - c.x, p.y - c.y};
        break;
    }
    case ui::GestureState::Changed:
        adTouch_->setCenter({p.x - adTouchBeganPoint_.x, p.y - adTouchBeganPoint_.y});
        break;
    case ui::GestureState::Ended:
        snap();
        rememberPoint_ = adTouch_->center();
        adTouch_->setCenter(rememberPoint_);
        break;
    default:
        break;
    }
}

// Snaps a released button into a corner (within 30 points) or onto an edge
// (within 20), measured with the image's own half size; the targets use the
// scaled size and keep room for the caption at the bottom.
void TolvekSDKVideoExtend::snap() {
    auto superview = adTouch_->superview();
    const ui::Point c = adTouch_->center();
    const double w = adTouch_->bounds().width(), h = adTouch_->bounds().height();
    const ui::Size area = superview ? superview->bounds().size : ui::Size{};
    const double W = area.width, H = area.height, r = transformRatio_;
    // The d values are gaps from the unscaled image edges to the host's sides. Example: host 320
    // by 480, image 100 by 100, ratio 0.5 and center (60,60) give dl = dt = 10, so the center
    // moves to (25,25). The bottom target is 480-25-10=445.
    const double dl = c.x - w / 2, dt = c.y - h / 2, dr = W - (c.x + w / 2), db = H - (c.y + h / 2);
    const double left = w / 2 * r, right = W - w / 2 * r, top = h / 2 * r, bottom = H - h / 2 * r - 20 * r;
    ui::Point to = c;
    // Corners are tested before edges, and left before top, right and bottom, so the first
    // matching rule decides.
    if (dl < 30 && dt < 30)
        to = {left, top};
    else if (dr < 30 && dt < 30)
        to = {right, top};
    else if (dl < 30 && db < 30)
        to = {left, bottom};
    else if (dr < 30 && db < 30)
        to = {right, bottom};
    else if (dl < 20)
        to = {left, c.y};
    else if (dt < 20)
        to = {c.x, top};
    else if (dr < 20)
        to = {right, c.y};
    else if (db < 20)
        to = {c.x, bottom};
    adTouch_->setCenter(to);
}

void TolvekSDKVideoExtend::dealAdBtnAction() {
    if (adTouch_) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(adTouch_->viewWithTag(kButtonTag))) {
            // The button is disabled and then re-enabled on a later turn of the main queue, so
            // taps delivered before then are dropped.
            button->setEnabled(false);
            std::weak_ptr<TolvekSDKVideoExtend> weak = weak_from_this();
            core::Queue::main()->async([weak] {
                auto self = weak.lock();
                auto touch = self ? self->adTouch_ : nullptr;
                if (auto again = touch ? std::dynamic_pointer_cast<ui::Button>(touch->viewWithTag(kButtonTag))
                                       : nullptr)
                    again->setEnabled(true);
            });
        }
    }
    // While a cooldown runs, a tap only shows a toast and nothing plays.
    if (seconds_ > 0) {
        toast(kWaitForCooldown);
        return;
    }
    playVideoWithPlatform(choosePlatform());
    startPlay();
}

// point holds fractions of the attached view: (0.5,0.25) on a 320 by 480 view centers the button
// at (160,120), which becomes the remembered point. With the view gone, the size is zero and the
// center is (0,0).
void TolvekSDKVideoExtend::changeAdTouchPosition(ui::Point point) {
    if (!adTouch_) return;
    auto view = attachView_.lock();
    ui::Size size = view ? view->bounds().size : ui::Size{};
    rememberPoint_ = {size.width * point.x, size.height * point.y};
    adTouch_->setCenter(rememberPoint_);
}

void TolvekSDKVideoExtend::hideVideoAdBtn() {
    // Views are removed and released only when they are attached; a detached one is kept for
    // reuse.
    auto drop = [](auto& view) {
        if (view && view->superview()) {
            view->removeFromSuperview();
            view.reset();
        }
    };
    drop(StyleBCLabel_);
    drop(StyleAtvLogo_);
    drop(timerLabel_);
    drop(tvView_);
    if (adTouch_) {
        // Iterates over a copy, since removing recognizers changes the view's own list.
        auto recognizers = adTouch_->gestureRecognizers();
        for (const auto& g : recognizers) {
            g->removeTarget(weak_from_this(), "touchInsideDeal");
            adTouch_->removeGestureRecognizer(g);
        }
        // Recognizers are always stripped, but the image view itself is released only when it was
        // attached.
        if (adTouch_->superview()) {
            adTouch_->removeFromSuperview();
            adTouch_.reset();
        }
    }
}

void TolvekSDKVideoExtend::dealSwipeWithGesture(ui::GestureRecognizer& recognizer) {
    auto swipe = dynamic_cast<ui::SwipeGestureRecognizer*>(&recognizer);
    auto view = attachView_.lock();
    if (!swipe || !adTouch_ || !view) return;
    const double r = transformRatio_, w = adTouch_->bounds().width(), h = adTouch_->bounds().height();
    const ui::Size area = view->bounds().size;
    ui::Point c = adTouch_->center();
    // Each set direction bit moves the button flush to that side at its scaled size. With both
    // Right and Left set, Left applies last and wins; likewise Down wins over Up.
    if (swipe->direction & ui::SwipeDirection::Right) c.x = area.width - r * w / 2;
    if (swipe->direction & ui::SwipeDirection::Left) c.x = r * w / 2;
    if (swipe->direction & ui::SwipeDirection::Up) c.y = r * h / 2;
    if (swipe->direction & ui::SwipeDirection::Down) c.y = area.height - r * h / 2;
    adTouch_->setCenter(c);
}
