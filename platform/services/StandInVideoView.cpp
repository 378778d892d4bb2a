#include "platform/services/StandInVideoView.h"

#include "platform/core/Clock.h"
#include "platform/core/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace services {
namespace {

constexpr double kTick = 0.25;

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, const ui::Font& font,
                                 ui::Color color) {
    auto l = ui::View::make<ui::Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    l->setTextAlignment(ui::TextAlignment::Center);
    return l;
}

double now() {
    return core::Clock::current().now();
}

} // namespace

std::shared_ptr<StandInVideoView> StandInVideoView::present(const std::shared_ptr<ui::View>& host,
                                                            const std::string& network, double seconds,
                                                            std::optional<double> skipAfter, Ended ended) {
    auto view = std::make_shared<StandInVideoView>();
    // Without a host the view gets a 320 × 568 frame and is added nowhere.
    view->setFrame(host ? host->bounds() : ui::Rect{0, 0, 320, 568});
    // A negative length counts as 0.
    view->seconds_ = std::max(0.0, seconds);
    view->start_ = now();
    view->ended_ = std::move(ended);
    view->build(network);
    if (host) host->addSubview(view);

    std::weak_ptr<StandInVideoView> weak = view;
    // With skipAfter the timer fires at the earlier of it and the length, and the end is reported
    // as skipped. Example: skipAfter 5 on a 15-second video ends at 5 with true; without skipAfter
    // it ends at 15 with false.
    double endsAt = skipAfter ? std::min(*skipAfter, view->seconds_) : view->seconds_;
    bool skips = skipAfter.has_value();
    // A video keeps playing while the app's scroll views track.
    view->end_ = core::Timer::scheduled(
        endsAt, false,
        [weak, skips](core::Timer&) {
            if (auto v = weak.lock()) v->finish(skips);
        },
        core::RunLoopMode::Common);
    view->ticker_ = core::Timer::scheduled(
        kTick, true,
        [weak](core::Timer&) {
            if (auto v = weak.lock()) v->tick();
        },
        core::RunLoopMode::Common);
    return view;
}

void StandInVideoView::build(const std::string& network) {
    const double W = bounds().width(), H = bounds().height();
    setBackgroundColor(ui::Color::rgb255(18, 20, 38));

    // The "picture": a framed panel with a play mark and stripes.
    double side = std::min(W, H) * 0.8;
    // The panel is centered, 80% of the shorter side wide and 4:3 in shape: W 320 and H 568 give
    // 256 × 192 at (32, 188).
    auto panel = ui::View::make({(W - side) / 2, (H - side * 0.75) / 2, side, side * 0.75});
    panel->setBackgroundColor(ui::Color::rgb255(46, 84, 150));
    panel->layer().cornerRadius = 12;
    panel->layer().borderWidth = 3;
    panel->layer().borderColor = ui::Color::rgb255(250, 200, 60);
    panel->setClipsToBounds(true);
    const ui::Color stripes[] = {ui::Color::rgb255(70, 120, 190), ui::Color::rgb255(90, 60, 150),
                                 ui::Color::rgb255(40, 140, 130)};
    double ph = panel->bounds().height();
    for (int i = 0; i < 3; ++i) {
        // Three stripes start at 55, 70 and 85% of the panel's height and are each 15% tall, so
        // the last one reaches its bottom edge.
        auto stripe = ui::View::make({0, ph * (0.55 + 0.15 * i), side, ph * 0.15});
        stripe->setBackgroundColor(stripes[i]);
        panel->addSubview(stripe);
    }
    panel->addSubview(
        label({0, ph * 0.12, side, ph * 0.4}, "▶", ui::Font::boldSystem(side * 0.22), ui::Color::white()));
    addSubview(panel);

    // The mark: this is a stand-in ad, not a real one.
    auto mark = label({12, 28, W - 24, 30}, "视频广告 · VIDEO AD", ui::Font::boldSystem(20),
                      ui::Color::rgb255(250, 200, 60));
    addSubview(mark);
    addSubview(label({12, 58, W - 24, 22}, network + " · 测试视频 (stand-in)", ui::Font::system(14),
                     ui::Color::white(0.85)));

    countdown_ = label({W - 56, H - 86, 44, 44}, "", ui::Font::boldSystem(18), ui::Color::white());
    countdown_->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    // A radius of half the 44-point size makes the countdown a circle.
    countdown_->layer().cornerRadius = 22;
    countdown_->setClipsToBounds(true);
    addSubview(countdown_);

    auto skipButton = ui::Button::withType(ui::ButtonType::Custom, {12, H - 82, 80, 36});
    skipButton->setTitle(std::string("跳过"));
    skipButton->setTitleColor(ui::Color::white());
    skipButton->setBackgroundColor(ui::Color::black().withAlpha(0.5));
    skipButton->layer().cornerRadius = 18;
    // build calls shared_from_this, so the view must already be owned by a shared_ptr, which
    // present ensures.
    std::weak_ptr<StandInVideoView> weak = std::static_pointer_cast<StandInVideoView>(shared_from_this());
    skipButton->addTarget(
        skipButton, "skip",
        [weak] {
            if (auto v = weak.lock()) v->skip();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(skipButton);

    trackWidth_ = W - 24;
    auto track = ui::View::make({12, H - 30, trackWidth_, 6});
    track->setBackgroundColor(ui::Color::white(1, 0.25));
    addSubview(track);
    progress_ = ui::View::make({12, H - 30, 0, 6});
    progress_->setBackgroundColor(ui::Color::rgb255(250, 200, 60));
    addSubview(progress_);
    // Shows the full countdown and an empty bar before the first tick fires.
    tick();
}

void StandInVideoView::tick() {
    // Clamped so a clock stepping back or a late tick keeps the bar within the track.
    double elapsed = std::clamp(now() - start_, 0.0, seconds_);
    // Rounded up, so a 15-second video at 3.1 seconds shows 12 and the end shows 0.
    countdown_->setText(std::to_string(static_cast<int>(std::ceil(seconds_ - elapsed))));
    // A zero-length video shows a full bar instead of dividing by zero.
    double fraction = seconds_ > 0 ? elapsed / seconds_ : 1;
    progress_->setFrame({12, progress_->frame().y(), trackWidth_ * fraction, 6});
}

void StandInVideoView::finish(bool skipped) {
    // ended_ is emptied on the first call, so a later timer or skip does nothing.
    if (!ended_) return;
    auto ended = std::move(ended_);
    // Cleared explicitly because a moved-from std::function is left in an unspecified state.
    ended_ = nullptr;
    if (ticker_) ticker_->invalidate();
    if (end_) end_->invalidate();
    // Removal can drop the host's reference; keep holds the view until the callback returns.
    auto keep = shared_from_this();
    removeFromSuperview();
    ended(skipped);
}

} // namespace services
