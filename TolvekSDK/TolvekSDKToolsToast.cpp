/*
 * Builds and shows a toast. show measures the text and lays out a dark rounded button holding a
 * label, plus an image view when the settings hold an image for the type. It then places the box
 * from the settings' gravity, the status bar orientation and the screen size, fades it in over the
 * first window, and schedules hideToast after the duration. hideToast fades the box out and
 * schedules removeToast and ToastClose, which tells the delegate. The timers' captured references
 * keep the toast alive, while the touch handler holds only a weak one.
 */
#include "TolvekSDK/TolvekSDKToolsToast.h"
#include "TolvekSDK/TolvekSDKToolsToastDelegate.h"
#include "TolvekSDK/TolvekSDKToolsToastSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastLog.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const ui::Font kFont = ui::Font::system(16);
constexpr double kMaxTextWidth = 280, kMaxTextHeight = 200;

// Text wraps at kMaxTextWidth, and the measured height is clamped to kMaxTextHeight, so a long
// text is never taller than 200. Empty text measures zero without calling the measurer.
ui::Size textSize(const std::string& text) {
    if (text.empty()) return {0, 0};
    ui::TextStyle style;
    style.font = kFont;
    style.numberOfLines = 0;
    style.lineBreak = ui::LineBreakMode::WordWrap;
    ui::Size size = ui::measureText(text, style, kMaxTextWidth);
    return {size.width, std::min(size.height, kMaxTextHeight)};
}

} // namespace

std::shared_ptr<TolvekSDKToolsToast> TolvekSDKToolsToast::makeText(const std::string& text) {
    return std::make_shared<TolvekSDKToolsToast>(text);
}

// The copy is taken at this moment, so later changes to the shared settings no longer reach this
// toast.
std::shared_ptr<TolvekSDKToolsToastSettings> TolvekSDKToolsToast::theSettings() {
    if (!_settings) _settings = TolvekSDKToolsToastSettings::getSharedSettings()->copyWithZone();
    return _settings;
}

// This read never creates a copy. A toast whose setters were never called follows the shared
// settings as they are when show runs.
std::shared_ptr<TolvekSDKToolsToastSettings> TolvekSDKToolsToast::currentSettings() const {
    return _settings ? _settings : TolvekSDKToolsToastSettings::getSharedSettings();
}

std::shared_ptr<TolvekSDKToolsToast> TolvekSDKToolsToast::setDuration(int milliseconds) {
    theSettings()->setDuration(milliseconds);
    return shared_from_this();
}

std::shared_ptr<TolvekSDKToolsToast> TolvekSDKToolsToast::setGravity(int gravity) {
    theSettings()->setGravity(gravity);
    return shared_from_this();
}

// The offsets live on the toast, not in the settings. centerFor applies them with signs and axes
// that depend on the orientation.
std::shared_ptr<TolvekSDKToolsToast> TolvekSDKToolsToast::setGravityOffsetLeftOffsetTop(int gravity, int left,
                                                                                        int top) {
    theSettings()->setGravity(gravity);
    offsetLeft_ = left;
    offsetTop_ = top;
    return shared_from_this();
}

std::shared_ptr<TolvekSDKToolsToast> TolvekSDKToolsToast::setPostion(ui::Point position) {
    theSettings()->setPostition(position);
    return shared_from_this();
}

void TolvekSDKToolsToast::show() {
    show(kTypeNone);
}

ui::Rect TolvekSDKToolsToast::getCurrentScreenRect() {
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // Without a root screen the key window (or the screen) gives the size.
    ui::Size size = root     ? root->view()->frame().size
                    : window ? window->bounds().size
                             : ui::Screen::main().bounds().size;
    return {{0, 0}, size};
}

// Location 0 stacks the image above the text, and location 1 sets them side by side. Example: a
// 40x40 image with 100x20 text gives 110x75 for location 0 and 155x50 for location 1. Any other
// location gives an empty frame.
ui::Rect TolvekSDKToolsToast::_toastFrameForImageSizeWithLocationAndTextSize(ui::Size image, int location,
                                                                             ui::Size text) {
    if (location == 0) return {0, 0, std::max(text.width, image.width) + 10, image.height + text.height + 15};
    if (location == 1) return {0, 0, image.width + text.width + 15, std::max(text.height, image.height) + 10};
    return {};
}

// Location 0 centers the image horizontally, 5 points from the top. Location 1 centers it
// vertically, 5 points from the left. A missing image gives a zero size. Example: a 40x40 image in
// a 110x75 box at location 0 lands at (35, 5).
ui::Rect TolvekSDKToolsToast::_frameForImageInToastFrame(int type, const ui::Rect& toastFrame) const {
    auto settings = currentSettings();
    auto image = settings->imageForType(type);
    ui::Size size = image ? image->size() : ui::Size{};
    double bw = toastFrame.width(), bh = toastFrame.height();
    if (settings->imageLocation() == 0) return {(bw - size.width) / 2, 5, size.width, size.height};
    if (settings->imageLocation() == 1) return {5, (bh - size.height) / 2, size.width, size.height};
    return {};
}

// Picks the center from the gravity for this orientation and writes the rotation the box needs. A
// gravity outside the three codes keeps the given position and only gets the offsets. Orientation
// 2 turns the box by pi and subtracts the offsets. Orientation 3 subtracts them too, with the top
// offset on x and the left offset on y. Example: orientation 0, bottom gravity, a 375x667 screen
// and no offsets give (187.5, 622).
ui::Point TolvekSDKToolsToast::centerFor(int gravity, ui::Point position, ui::Size screen, int orientation,
                                         bool inRange, double& rotation) const {
    const double W = screen.width, H = screen.height, pi = std::numbers::pi;
    ui::Point c = position; // a gravity other than the three codes
    rotation = 0;
    switch (orientation) {
    case 2:
        rotation = pi;
        if (gravity == kGravityTop) c = {W / 2, 200};
        if (gravity == kGravityBottom) c = {W / 2, 45};
        if (gravity == kGravityCenter) c = {W / 2, H / 2};
        return {c.x - offsetLeft_, c.y - offsetTop_};
    case 3:
        if (!inRange) rotation = pi / 2;
        if (gravity == kGravityTop) c = {W / 5, H / 2};
        // Without inRange, the bottom point takes its x from H and its y from W.
        if (gravity == kGravityBottom) c = inRange ? ui::Point{W / 2, H - H / 6} : ui::Point{H / 6, W / 2};
        if (gravity == kGravityCenter) c = {W / 2, H / 2};
        return {c.x - offsetTop_, c.y - offsetLeft_};
    case 4:
        if (!inRange) rotation = -pi / 2;
        if (gravity == kGravityTop) c = {W - W / 3, H / 2};
        if (gravity == kGravityBottom)
            c = inRange ? ui::Point{W / 2, H - H / 6} : ui::Point{H - H / 6, W / 2};
        if (gravity == kGravityCenter) c = {W / 2, H / 2};
        return {c.x + offsetLeft_, c.y + offsetTop_};
    default: // portrait, and any value the platform never gives
        if (gravity == kGravityTop) c = {W / 2, H - 200};
        if (gravity == kGravityBottom) c = {W / 2, H - 45};
        if (gravity == kGravityCenter) c = {W / 2, H / 2};
        return {c.x + offsetLeft_, c.y + offsetTop_};
    }
}

void TolvekSDKToolsToast::show(int type) {
    auto settings = currentSettings();
    // An image is used only when the settings map holds one under this type's decimal text.
    // Otherwise the text-only layout below applies.
    auto image = type == kTypeNone ? nullptr : settings->imageForType(type);
    ui::Size text = textSize(text_);

    auto label = std::make_shared<ui::Label>();
    label->setFrame({0, 0, text.width + 5, text.height + 5});
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setFont(kFont);
    label->setText(text_);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setShadowColor(ui::Color::darkGray());
    label->setShadowOffset({1, 1});

    auto box = ui::Button::withType(ui::ButtonType::Custom);
    if (!image) {
        // Without an image, the box pads the text by 25 in each dimension. The label, which is 5
        // larger than the text, sits centered in it.
        box->setFrame({0, 0, text.width + 25, text.height + 25});
        label->setCenter({box->bounds().width() / 2, box->bounds().height() / 2});
    } else {
        ui::Size is = image->size();
        int location = settings->imageLocation();
        box->setFrame(_toastFrameForImageSizeWithLocationAndTextSize(is, location, text));
        double bw = box->bounds().width(), bh = box->bounds().height();
        if (location == 0) {
            label->setTextAlignment(ui::TextAlignment::Center);
            // The label is centered in the space below the image and a 10-point gap, and location
            // 1 uses the space to the image's right instead. With any other location, the box
            // frame is empty and the label stays at its origin.
            label->setCenter({bw / 2, is.height + 10 + (bh - is.height - 10) / 2});
        } else if (location == 1) {
            label->setTextAlignment(ui::TextAlignment::Left);
            label->setCenter({is.width + 10 + (bw - is.width - 10) / 2, bh / 2});
        }
    }
    ui::Rect lf = label->frame();
    // Centering can leave fractional coordinates, so the origin is rounded up to whole points
    // while the size stays as measured.
    label->setFrame({std::ceil(lf.x()), std::ceil(lf.y()), lf.width(), lf.height()});
    box->addSubview(label);
    if (image) {
        auto imageView = std::make_shared<ui::ImageView>(image);
        imageView->setFrame(_frameForImageInToastFrame(type, box->frame()));
        box->addSubview(imageView);
    }
    box->setBackgroundColor(ui::Color::black().withAlpha(0.7));
    box->layer().cornerRadius = 5;

    auto& app = ui::Application::shared();
    auto windows = app.windows();
    // The box goes into the first of the application's windows, not the key window. With no
    // window, the box is built and its timer still runs, but it is never added.
    auto window = windows.empty() ? nullptr : windows.front();
    int orientation = static_cast<int>(app.statusBarOrientation());
    ui::Size rect = getCurrentScreenRect().size;
    double shortSide = std::min(rect.width, rect.height), longSide = std::max(rect.width, rect.height);
    bool landscape = orientation == 3 || orientation == 4;
    // Rebuilding from the short and long sides gives orientations 3 and 4 the long side as width,
    // whatever the root view reports.
    ui::Size screen = landscape ? ui::Size{longSide, shortSide} : ui::Size{shortSide, longSide};
    double version = ui::Device::current().systemVersionNumber();
    // In centerFor this decides whether orientations 3 and 4 rotate the box. They rotate only for
    // system versions outside 8.0 to 10.0 inclusive.
    bool inRange = version >= 8.0 && version <= 10.0;

    double rotation = 0;
    ui::Point center =
        centerFor(settings->gravity(), settings->postition(), screen, orientation, inRange, rotation);
    box->setTransform(rotation == 0 ? ui::AffineTransform::identity()
                                    : ui::AffineTransform::rotation(rotation));
    box->setCenter(center);

    auto self = shared_from_this();
    // The duration is converted from milliseconds to seconds. The timer holds a strong reference,
    // so the toast outlives the caller's handle until it fires.
    core::Timer::scheduled(
        settings->duration() / 1000.0, false, [self](core::Timer&) { self->hideToast(); },
        core::RunLoopMode::Default);

    box->setTag(kTag);
    // Every earlier box carrying kTag is removed first, so only the new box carries the tag in
    // that window.
    if (window)
        while (auto earlier = window->viewWithTag(kTag))
            earlier->removeFromSuperview();
    // The box starts transparent and turns opaque inside the animation block, which gives the
    // fade-in.
    box->setAlpha(0);
    if (window) window->addSubview(box);
    ui::View::beginAnimations("");
    box->setAlpha(1);
    ui::View::commitAnimations();

    view_ = box;
    // Every shown toast is recorded in the platform's toast log. The type is recorded only for an
    // image type, and the image name only when an image was used.
    ui::ToastRecord shown;
    shown.text = text_;
    shown.gravity = settings->gravity();
    shown.durationMs = settings->duration();
    if (type != kTypeNone) shown.type = type;
    if (image) shown.imageName = image->name();
    shown.shownAt = core::Clock::current().now();
    shown.shownBy = "TolvekSDKToolsToast";
    ui::ToastLog::record(shown);
    // A tap hides the toast early through a weak reference, so a tap after the toast is gone does
    // nothing. The duration timer still calls hideToast again when it fires.
    std::weak_ptr<TolvekSDKToolsToast> weak = self;
    box->addTarget(
        self, "hideToast",
        [weak] {
            if (auto toast = weak.lock()) toast->hideToast();
        },
        ui::ControlEvent::TouchDown);
}

// Fades the box out if one was shown, then schedules its removal and the delegate's notice, and
// both timers hold the toast. If no box was shown, only the notice can have an effect.
void TolvekSDKToolsToast::hideToast() {
    if (view_) {
        ui::View::beginAnimations("");
        view_->setAlpha(0);
        ui::View::commitAnimations();
    }
    auto self = shared_from_this();
    core::Timer::scheduled(
        500, false, [self](core::Timer&) { self->removeToast(); }, core::RunLoopMode::Default);
    core::Timer::scheduled(1.0, false, [self](core::Timer&) { self->ToastClose(); });
}

void TolvekSDKToolsToast::removeToast() {
    if (view_) view_->removeFromSuperview();
}

void TolvekSDKToolsToast::ToastClose() {
    // Does nothing when no delegate is set.
    if (delegate_) delegate_->ToastDidRemove();
}
