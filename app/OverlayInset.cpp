#include "app/OverlayInset.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace {

bool isShown(const ui::View& v) {
    return !v.isHidden() && v.alpha() > 0.01;
}

// The window rectangle a view and everything it shows takes (a caption may
// hang below its parent's bounds).
ui::Rect shownArea(const std::shared_ptr<ui::View>& v) {
    ui::Rect area = v->convertRectTo(v->bounds(), nullptr);
    for (const auto& sub : v->subviews())
        if (isShown(*sub)) area = area.unionWith(shownArea(sub));
    return area;
}

} // namespace

double OverlayInset::coveredBottom(const std::shared_ptr<ui::View>& view) {
    if (!view) return 0;
    // The screen the view belongs to: views of the screen itself are its own layout.
    std::shared_ptr<ui::View> screen = view;
    while (screen && !screen->viewController())
        screen = screen->superview();
    if (!screen) return 0;
    const ui::Rect area = view->convertRectTo(view->bounds(), nullptr);
    double covered = 0;
    // Everything in front of the screen: the later siblings of it and of each of its ancestors.
    for (auto v = screen, parent = screen->superview(); parent; v = parent, parent = parent->superview()) {
        const auto& siblings = parent->subviews();
        auto it = std::find(siblings.begin(), siblings.end(), v);
        if (it == siblings.end()) break;
        for (++it; it != siblings.end(); ++it) {
            const auto& overlay = *it;
            if (!isShown(*overlay) || !overlay->isUserInteractionEnabled()) continue;
            const ui::Rect over = shownArea(overlay);
            if (!over.intersects(area) || over.minY() <= area.midY()) continue;
            covered = std::max(covered, area.maxY() - over.minY());
        }
    }
    return covered;
}
