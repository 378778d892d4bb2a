/*
 * Fans out buttons on an arc around a point inside a container view and animates them out from
 * that point and back into it. showRadialMenu asks the delegate for the item count, arc, radius
 * and images, then places button i at its angle and keeps its resting centre in centers_. The menu
 * itself covers the whole container, so select() and touchesEnded both lead to hideRadialMenu.
 * open_ guards the cycle: hiding a closed menu is ignored, and the closing animation's finish does
 * nothing if the menu was reopened meanwhile.
 */
#include "platform/ui/components/RadialButtonMenu.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

constexpr double kDefaultItemSide = 36;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

} // namespace

RadialButtonMenu::RadialButtonMenu(std::weak_ptr<RadialButtonMenuDelegate> delegate)
    : delegate_(std::move(delegate)) {
    setBackgroundColor(Color::clear());
}

void RadialButtonMenu::showRadialMenu(const std::shared_ptr<View>& fromView, const Rect& frame,
                                      const std::shared_ptr<View>& inView) {
    auto d = delegate();
    // Needs a delegate, a container and shared_ptr ownership, since shared_from_this is used
    // below; otherwise nothing happens.
    if (!d || !inView || weak_from_this().expired()) return;
    // Clearing first lets an open menu be shown again elsewhere; clearItems also turns touches
    // back on after a hide.
    clearItems();
    from_ = fromView;
    origin_ = frame.center();
    setFrame(inView->bounds());
    // Attaches the menu on first use, otherwise only raises it above the container's other
    // subviews.
    if (superview() != inView)
        inView->addSubview(shared_from_this());
    else
        inView->bringSubviewToFront(shared_from_this());

    // A negative count from the delegate is treated as zero.
    int count = std::max(0, d->radialItemCount(*this));
    double arc = radians(d->radialArcSize(*this));
    double radius = d->radialArcRadius(*this);
    // Open towards the side of the container with more room.
    bool leftward = origin_.x > inView->bounds().midX();
    double middle = leftward ? std::numbers::pi : 0;
    std::weak_ptr<RadialButtonMenu> weak = std::static_pointer_cast<RadialButtonMenu>(shared_from_this());
    for (int i = 1; i <= count; ++i) {
        // t runs from 0 for item 1 to 1 for the last; a single item sits at 0.5, the middle of the
        // arc.
        double t = count > 1 ? double(i - 1) / (count - 1) : 0.5;
        // y grows downwards: the upper end of the arc is the larger angle on the left, the smaller on the
        // right.
        double angle = leftward ? middle + arc / 2 - t * arc : middle - arc / 2 + t * arc;
        // Example: rightward with a 90° arc and 3 items gives angles −45°, 0° and 45°; at radius
        // 60, item 1 sits about 42 right of and 42 above the origin.
        Point c{origin_.x + radius * std::cos(angle), origin_.y + radius * std::sin(angle)};
        // Into this view's own coordinates (it covers the container's bounds).
        c = {c.x - inView->bounds().x(), c.y - inView->bounds().y()};
        auto image = d->radialImageForIndex(*this, i);
        // A button takes its image's size, or 36×36 when there is no image.
        Size side = image ? image->size() : Size{kDefaultItemSide, kDefaultItemSide};
        auto b = Button::withType(ButtonType::Custom, {0, 0, side.width, side.height});
        b->setImage(image);
        // The tag is the 1-based item number, the same as is passed to the delegate.
        b->setTag(i);
        b->addTarget(
            {}, "radialItem",
            [weak, i] {
                if (auto m = weak.lock()) m->select(i);
            },
            ControlEvent::TouchUpInside);
        b->setCenter(c);
        items_.push_back(b);
        centers_.push_back(c);
        addSubview(b);
    }
    open_ = true;
    // Fan out from the centre.
    Point start{origin_.x - inView->bounds().x(), origin_.y - inView->bounds().y()};
    for (auto& b : items_) {
        b->setCenter(start);
        b->setAlpha(0);
    }
    View::animateWithDuration(kAnimationSeconds, [&] {
        for (size_t i = 0; i < items_.size(); ++i) {
            items_[i]->setCenter(centers_[i]);
            items_[i]->setAlpha(1);
        }
    });
}

Point RadialButtonMenu::itemCenter(int index) const {
    if (index < 1 || size_t(index) > centers_.size()) return {};
    // centers_ is 0-based, so item 1 reads centers_[0]; out of range returns a default Point.
    return pointToSuperview(centers_[size_t(index) - 1]);
}

void RadialButtonMenu::hideRadialMenu(bool animated) {
    if (!open_) return;
    open_ = false;
    // Items stop taking taps while the close runs.
    setUserInteractionEnabled(false);
    auto self = std::static_pointer_cast<RadialButtonMenu>(shared_from_this());
    auto finish = [self](bool) {
        // A reopen while closing keeps the menu.
        if (self->open_) return;
        self->clearItems();
        self->removeFromSuperview();
    };
    if (!animated) return finish(true);
    // origin_ is in container coordinates and is converted to the menu's own before the items
    // shrink back into it.
    Point start = pointFromSuperview(origin_);
    View::animateWithDuration(
        kAnimationSeconds,
        [&] {
            for (auto& b : items_) {
                b->setCenter(start);
                b->setAlpha(0);
            }
        },
        finish);
}

void RadialButtonMenu::select(int index) {
    if (!open_) return;
    // Keeps the menu alive while it hides and tells the delegate, which may release it.
    auto self = shared_from_this();
    // Hiding first means the delegate sees the menu closed and may reopen it; finish then sees
    // open_ and keeps the new items.
    hideRadialMenu();
    if (auto d = delegate()) d->radialDidSelectIndex(*this, index);
}

void RadialButtonMenu::touchesEnded(const Touches& /*touches*/) {
    // A tap outside the items closes the menu.
    hideRadialMenu();
}

void RadialButtonMenu::clearItems() {
    for (auto& b : items_)
        b->removeFromSuperview();
    items_.clear();
    centers_.clear();
    // Re-enables the touches that hideRadialMenu turned off, so the next showing responds.
    setUserInteractionEnabled(true);
}

} // namespace ui
