/*
 * Shows one short message box over the key window, keeps a per-class log of what was shown, and
 * holds images per toast type. showToast and showTypedToast normalise a ToastRecord and hand it to
 * present. present moves to the main thread, replaces the toast on screen, sizes and places a new
 * one, logs it here and in ToastLog, and schedules its removal. All of this shares one static
 * ToastState.
 */
#include "platform/ui/components/ToastView.h"

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <map>

namespace ui {

namespace {

// Padding, image side, gap, margin to the window sides, and distance from the top or bottom edge,
// in points.
constexpr double kPadX = 14, kPadY = 10, kImageSide = 24, kGap = 8, kMargin = 30, kEdgeOffset = 80;
const Font kFont = Font::system(15);

struct ToastState {
    std::vector<ToastRecord> log;
    // Weak, so a toast removed and released is not kept alive by being current.
    std::weak_ptr<ToastView> current;
    std::map<int, std::shared_ptr<Image>> typeImages;
};

ToastState& state() {
    static ToastState s;
    return s;
}

bool isGravity(int g) {
    return g == ToastGravity::Top || g == ToastGravity::Bottom || g == ToastGravity::Center;
}

} // namespace

std::shared_ptr<ToastView> ToastView::showToast(const std::string& text, int gravity, int durationMs) {
    ToastRecord r;
    r.text = text;
    // An unknown gravity such as 5 becomes Bottom, and a duration of 0 or less becomes 2000 ms.
    r.gravity = isGravity(gravity) ? gravity : kDefaultGravity;
    r.durationMs = durationMs > 0 ? durationMs : kDefaultDurationMs;
    return present(std::move(r), nullptr);
}

std::shared_ptr<ToastView> ToastView::showTypedToast(const std::string& text, int type,
                                                     std::shared_ptr<Image> image) {
    ToastRecord r;
    r.text = text;
    r.gravity = kDefaultGravity;
    r.durationMs = kDefaultDurationMs;
    r.type = type;
    // An explicit image wins over the one registered for the type. With neither, the toast has no
    // image.
    if (!image) image = imageForType(type);
    return present(std::move(r), std::move(image));
}

void ToastView::setImageForType(int type, std::shared_ptr<Image> image) {
    if (image)
        state().typeImages[type] = std::move(image);
    else
        state().typeImages.erase(type);
}

std::shared_ptr<Image> ToastView::imageForType(int type) {
    auto it = state().typeImages.find(type);
    return it == state().typeImages.end() ? nullptr : it->second;
}

std::shared_ptr<ToastView> ToastView::current() {
    auto t = state().current.lock();
    // A toast that is dismissed or was never added to a window does not count as current.
    return t && t->superview() ? t : nullptr;
}

std::vector<ToastRecord> ToastView::log() {
    return state().log;
}
void ToastView::clearLog() {
    state().log.clear();
}
void ToastView::reset() {
    // Clears the log, the typed images and the current pointer. A toast still on screen is no
    // longer returned by current.
    state() = ToastState{};
}

std::shared_ptr<ToastView> ToastView::present(ToastRecord record, std::shared_ptr<Image> image) {
    auto& loop = core::RunLoop::main();
    if (!loop.isMainThread()) {
        // Off the main thread the toast is shown later, so the caller gets nullptr. shownAt is
        // stamped when it actually shows.
        loop.post([record, image] { present(record, image); });
        return nullptr;
    }
    record.shownAt = core::Clock::current().now();
    record.shownBy = "ToastView";
    if (image) record.imageName = image->name();
    // Only one toast is on screen: the previous one is removed before the new one is built.
    if (auto old = current()) old->dismiss();

    auto window = Application::shared().keyWindow();
    // With no key window the toast is sized to the screen but added nowhere. It is still logged,
    // and current() reports none.
    Rect area = window ? window->bounds() : Screen::main().bounds();
    auto toast = std::make_shared<ToastView>();
    toast->record_ = record;
    toast->build(image, area.width() - 2 * kMargin);
    toast->place(area);
    if (window) window->addSubview(toast);
    state().current = toast;
    state().log.push_back(record);
    ToastLog::record(record);

    std::weak_ptr<ToastView> weak = toast;
    // A durationMs of 2000 gives a 2.0-second delay. The weak capture lets a toast already gone
    // simply be skipped.
    loop.after(record.durationMs / 1000.0, [weak] {
        if (auto t = weak.lock()) t->dismiss();
    });
    return toast;
}

void ToastView::build(const std::shared_ptr<Image>& image, double maxWidth) {
    setBackgroundColor(Color::black().withAlpha(0.75));
    layer().cornerRadius = 8;
    setUserInteractionEnabled(false);
    double imageWidth = image ? kImageSide + kGap : 0;
    TextStyle style;
    style.font = kFont;
    style.numberOfLines = 0;
    style.lineBreak = LineBreakMode::WordWrap;
    // Text wraps within the margin-reduced width. For example, area width 375 gives maxWidth 315,
    // and with an image 315 − 28 − 32 = 255 points, never less than 40.
    Size text = measureText(record_.text, style, std::max(40.0, maxWidth - 2 * kPadX - imageWidth));
    // The box is at least as tall as the image, plus padding above and below: a 20-point text line
    // with an image gives 24 + 20 = 44.
    double height = std::max(text.height, image ? kImageSide : 0.0) + 2 * kPadY;
    setBounds({0, 0, text.width + imageWidth + 2 * kPadX, height});
    if (image) {
        imageView_ = std::make_shared<ImageView>(image);
        imageView_->setContentMode(ContentMode::ScaleAspectFit);
        // The image is centred vertically in the box.
        imageView_->setFrame({kPadX, (height - kImageSide) / 2, kImageSide, kImageSide});
        addSubview(imageView_);
    }
    label_ = std::make_shared<Label>();
    label_->setText(record_.text);
    label_->setFont(kFont);
    label_->setTextColor(Color::white());
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(LineBreakMode::WordWrap);
    label_->setTextAlignment(TextAlignment::Center);
    label_->setFrame({kPadX + imageWidth, kPadY, text.width, text.height});
    addSubview(label_);
}

void ToastView::place(const Rect& area) {
    Size s = bounds().size;
    double y = area.midY();
    // Top and Bottom sit 80 points from that edge. For example, with maxY 800 and height 40,
    // Bottom centres at 800 − 80 − 20 = 700. Center keeps the area's middle.
    if (record_.gravity == ToastGravity::Top) y = area.minY() + kEdgeOffset + s.height / 2;
    if (record_.gravity == ToastGravity::Bottom) y = area.maxY() - kEdgeOffset - s.height / 2;
    setCenter({area.midX(), y});
}

void ToastView::dismiss() {
    removeFromSuperview();
}

} // namespace ui
