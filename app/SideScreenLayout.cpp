/*
 * Static layout steps that move a view's direct subviews up, or make the view taller, by the
 * 20-point status bar height.
 */
#include "app/SideScreenLayout.h"

#include "platform/ui/Device.h"
#include "platform/ui/View.h"

bool SideScreenLayout::beforeSystem7() {
    return ui::Device::current().systemVersionNumber() < 7.0;
}

void SideScreenLayout::moveSubviewsUp(ui::View& view) {
    // Only direct subviews move; deeper views move along with their parents.
    for (const auto& sub : view.subviews())
        sub->setFrame(sub->frame().offsetBy(0, -kStatusBarHeight));
}

void SideScreenLayout::growTaller(ui::View& view) {
    ui::Rect f = view.frame();
    view.setFrame({f.x(), f.y(), f.width(), f.height() + kStatusBarHeight});
}
