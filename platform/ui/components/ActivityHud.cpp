/*
 * Shows a busy cover over a host view, at most one per host, found by scanning the host's
 * subviews. The static entry points first re-post themselves to the main run loop when called off
 * it, then find or build the cover. build() creates the box, spinner and label once, and
 * layoutSubviews sizes the box around the measured label text. A process-wide list of weak
 * pointers remembers every cover shown, so removeActivity() with no view can dismiss all that are
 * still attached, oldest first.
 */
#include "platform/ui/components/ActivityHud.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Smallest box side, inner padding and spinner side, in points.
constexpr double kBoxMin = 100, kBoxPad = 14, kSpinner = 37;
const Font kBoxFont = Font::boldSystem(14);

// Entries are weak so dismissed covers can be freed; the function-local static is created on first
// use.
std::vector<std::weak_ptr<ActivityHud>>& huds() {
    static std::vector<std::weak_ptr<ActivityHud>> all;
    return all;
}

// Returns true after posting `again` when off the main thread; the caller must then return at once
// and leave the work to the posted call.
bool offMain(std::function<void()> again) {
    auto& loop = core::RunLoop::main();
    if (loop.isMainThread()) return false;
    loop.post(std::move(again));
    return true;
}

std::shared_ptr<View> hostOr(const std::shared_ptr<View>& view) {
    if (view) return view;
    return Application::shared().keyWindow();
}

} // namespace

std::shared_ptr<ActivityHud> ActivityHud::showActivity(const std::shared_ptr<View>& view,
                                                       const std::string& label) {
    // Off the main thread the caller gets null, not the cover the posted call creates later.
    if (offMain([view, label] { showActivity(view, label); })) return nullptr;
    auto host = hostOr(view);
    if (!host) return nullptr;
    if (auto existing = activityIn(host)) {
        existing->setLabel(label);
        host->bringSubviewToFront(existing);
        return existing;
    }
    auto hud = std::make_shared<ActivityHud>();
    // build() must run before setLabel, which dereferences label_.
    hud->build();
    hud->setLabel(label);
    hud->setFrame(host->bounds());
    host->addSubview(hud);
    hud->layoutSubviews();
    auto& all = huds();
    // Expired entries are pruned only here, when a new cover is added.
    std::erase_if(all, [](const auto& w) { return w.expired(); });
    all.push_back(hud);
    return hud;
}

void ActivityHud::removeActivity(const std::shared_ptr<View>& view) {
    if (offMain([view] { removeActivity(view); })) return;
    auto host = hostOr(view);
    if (!host) return;
    // activityIn returns the first cover found, and each dismiss removes it from the host, so the
    // loop ends once none remain.
    while (auto hud = activityIn(host))
        hud->dismiss();
}

void ActivityHud::removeActivity() {
    if (offMain([] { removeActivity(); })) return;
    for (const auto& hud : visibleHuds())
        hud->dismiss();
}

// Looks only at direct subviews; a cover deeper in the tree is not found.
std::shared_ptr<ActivityHud> ActivityHud::activityIn(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    for (const auto& sub : view->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<ActivityHud>(sub)) return hud;
    }
    return nullptr;
}

std::vector<std::shared_ptr<ActivityHud>> ActivityHud::visibleHuds() {
    std::vector<std::shared_ptr<ActivityHud>> out;
    for (const auto& w : huds()) {
        auto hud = w.lock();
        // A listed cover already taken off its host has no superview and is skipped.
        if (hud && hud->superview()) out.push_back(hud);
    }
    return out;
}

void ActivityHud::build() {
    setBackgroundColor(Color::black().withAlpha(0.25));
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::black().withAlpha(0.75));
    box_->layer().cornerRadius = 10;
    // The cover itself takes every touch over the view.
    box_->setUserInteractionEnabled(false);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    spinner_->setBounds({0, 0, kSpinner, kSpinner});
    spinner_->startAnimating();
    label_ = std::make_shared<Label>();
    label_->setFont(kBoxFont);
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    box_->addSubview(spinner_);
    box_->addSubview(label_);
    addSubview(box_);
}

std::string ActivityHud::label() const {
    // label_ is null only before build().
    return label_ ? label_->text() : "";
}

void ActivityHud::setLabel(const std::string& text) {
    label_->setText(text);
    // Lays out at once so the box fits the new text without waiting for a layout pass.
    setNeedsLayout();
    layoutSubviews();
}

void ActivityHud::layoutSubviews() {
    if (!box_) return;
    TextStyle style;
    style.font = kBoxFont;
    Size text = label_->text().empty() ? Size{} : measureText(label_->text(), style);
    // Text may use the bounds width less four paddings, which leaves at least one padding outside
    // each side of the box.
    double maxText = std::max(0.0, bounds().width() - 4 * kBoxPad);
    text.width = std::min(text.width, maxText);
    double w = std::max(kBoxMin, text.width + 2 * kBoxPad);
    // Example: text 60×17 gives width max(100, 88) = 100 and height 14+37+25+14 = 90, raised to
    // 100 next; with no text the box is 100×65, since the minimum height then becomes 0.
    double h = kBoxPad + kSpinner + (text.height > 0 ? 8 + text.height : 0) + kBoxPad;
    h = std::max(h, kBoxMin * (text.height > 0 ? 1.0 : 0.0));
    box_->setFrame({bounds().midX() - w / 2, bounds().midY() - h / 2, w, h});
    double contentH = kSpinner + (text.height > 0 ? 8 + text.height : 0);
    // Spinner and label are centred as one block: for h 100 and content 37+8+17 = 62, top is 19.
    double top = (h - contentH) / 2;
    spinner_->setCenter({w / 2, top + kSpinner / 2});
    label_->setFrame({(w - text.width) / 2, top + kSpinner + 8, text.width, text.height});
}

void ActivityHud::dismiss() {
    // The cover stays in huds() until a later show prunes it.
    spinner_->stopAnimating();
    removeFromSuperview();
}

} // namespace ui
