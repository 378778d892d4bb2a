/*
 * Factory helpers that each build a shared BarButtonItem with one kind of content set and every
 * other field left at its default.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::system(BarButtonSystemItem item, std::function<void()> action) {
    auto b = std::make_shared<BarButtonItem>();
    b->systemItem = item;
    b->action = std::move(action);
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::titled(const std::string& title, std::function<void()> action) {
    auto b = std::make_shared<BarButtonItem>();
    b->title = title;
    b->action = std::move(action);
    return b;
}

// No action is taken here, so press() does nothing until an action is assigned.
std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto b = std::make_shared<BarButtonItem>();
    b->customView = std::move(view);
    return b;
}

} // namespace ui
