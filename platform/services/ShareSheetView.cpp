/*
 * Builds the share sheet's views. make sets the frame, platforms and choice handler, then build
 * lays out a bottom panel with a title, one colored button per platform and a cancel button. Each
 * tap goes through choose, which passes the platform, or "" for cancel, to the handler only while
 * the sheet is still in a view. buttons_ matches platforms_ index by index, which buttonFor relies
 * on.
 */
#include "platform/services/ShareSheetView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <map>

namespace services {

namespace {

constexpr double kPad = 12, kTitleHeight = 40, kButtonHeight = 48, kCancelHeight = 44;

// The shown name and button color of a known platform identifier.
struct PlatformLook {
    const char* title;
    ui::Color color;
};

const std::map<std::string, PlatformLook>& looks() {
    static const std::map<std::string, PlatformLook> table = {
        {"wxtimeline", {"微信朋友圈", ui::Color::rgb255(0x2D, 0xC1, 0x00)}},
        {"sina", {"新浪微博", ui::Color::rgb255(0xE6, 0x16, 0x2D)}},
        {"qzone", {"QQ空间", ui::Color::rgb255(0xF5, 0xB0, 0x0F)}},
    };
    return table;
}

// An unknown platform gets a gray button.
ui::Color colorOf(const std::string& platform) {
    auto it = looks().find(platform);
    return it != looks().end() ? it->second.color : ui::Color::gray();
}

} // namespace

std::string ShareSheetView::titleOf(const std::string& platform) {
    auto it = looks().find(platform);
    return it != looks().end() ? it->second.title : platform;
}

std::shared_ptr<ShareSheetView> ShareSheetView::make(const ui::Rect& frame,
                                                     const std::vector<std::string>& platforms,
                                                     ChoiceHandler handler) {
    // The sheet is owned by a shared_ptr before build runs, since build calls shared_from_this.
    auto sheet = std::make_shared<ShareSheetView>();
    sheet->setFrame(frame);
    sheet->platforms_ = platforms;
    sheet->handler_ = std::move(handler);
    sheet->build();
    return sheet;
}

void ShareSheetView::build() {
    setBackgroundColor(ui::Color::black().withAlpha(0.4));
    const double w = bounds().width();
    // n is at least 1, so an empty platform list doesn't divide by zero in the width below.
    const size_t n = std::max<size_t>(1, platforms_.size());
    // One row of buttons: 40 + 48 + 44 + 3 × 12 = 168 points, pinned to the bottom edge.
    const double panelHeight = kTitleHeight + kButtonHeight + kCancelHeight + 3 * kPad;
    panel_ = ui::View::make({0, bounds().height() - panelHeight, w, panelHeight});
    panel_->setBackgroundColor(ui::Color::white(0.96));
    addSubview(panel_);

    auto title = ui::View::make<ui::Label>({0, 0, w, kTitleHeight});
    title->setText("分享到");
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::boldSystem(16));
    title->setTextColor(ui::Color::darkGray());
    panel_->addSubview(title);

    // Buttons capture a weak pointer, so the sheet's own buttons don't keep it alive.
    std::weak_ptr<ShareSheetView> weak = std::static_pointer_cast<ShareSheetView>(shared_from_this());
    // Buttons have equal widths with 12-point gaps between and at both ends. Example: w = 320 with
    // three platforms gives (320 − 4 × 12) / 3 ≈ 90.7 points each, at x = 12, 114.7 and 217.3.
    const double bw = (w - (double(n) + 1) * kPad) / double(n);
    for (size_t i = 0; i < platforms_.size(); ++i) {
        const std::string platform = platforms_[i];
        auto b = ui::Button::withType(ui::ButtonType::Custom,
                                      {kPad + double(i) * (bw + kPad), kTitleHeight, bw, kButtonHeight});
        b->setTitle(titleOf(platform));
        b->setTitleColor(ui::Color::white());
        b->titleLabel()->setFont(ui::Font::boldSystem(14));
        b->setBackgroundColor(colorOf(platform));
        b->layer().cornerRadius = 8;
        b->addTarget(
            {}, "share",
            [weak, platform] {
                if (auto sheet = weak.lock()) sheet->choose(platform);
            },
            ui::ControlEvent::TouchUpInside);
        buttons_.push_back(b);
        panel_->addSubview(b);
    }

    // Cancel spans the panel under the buttons at y = 40 + 48 + 24 = 112, ending 12 points above
    // the panel's bottom.
    cancel_ = ui::Button::withType(
        ui::ButtonType::Custom, {kPad, kTitleHeight + kButtonHeight + 2 * kPad, w - 2 * kPad, kCancelHeight});
    cancel_->setTitle("取消");
    cancel_->setTitleColor(ui::Color::darkGray());
    cancel_->setBackgroundColor(ui::Color::white());
    cancel_->layer().cornerRadius = 8;
    cancel_->addTarget(
        {}, "cancel",
        [weak] {
            if (auto sheet = weak.lock()) sheet->choose("");
        },
        ui::ControlEvent::TouchUpInside);
    panel_->addSubview(cancel_);
}

// The button has the platform's index; the result is nullptr for a platform not on this sheet.
std::shared_ptr<ui::Button> ShareSheetView::buttonFor(const std::string& platform) const {
    for (size_t i = 0; i < platforms_.size() && i < buttons_.size(); ++i)
        if (platforms_[i] == platform) return buttons_[i];
    return nullptr;
}

void ShareSheetView::setDefaultTheme(bool on) {
    defaultTheme_ = on;
    // Uses panel_, so it must run only after build.
    panel_->setBackgroundColor(on ? ui::Color::white(0.96) : ui::Color::white());
}

void ShareSheetView::choose(const std::string& platform) {
    // A sheet already taken off screen ignores late taps.
    if (!superview()) return;
    // The handler removes the sheet; keep it alive until it returns.
    auto self = shared_from_this();
    if (handler_) handler_(platform);
}

} // namespace services
