#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Image;
class View;

enum class BarButtonSystemItem { None, Done, Cancel, Edit, Save, Add, Action, Refresh, Stop };
enum class BarButtonItemStyle { Plain, Bordered, Done };

// An item of a navigation bar or tool bar: a title, image, system item or
// custom view, with an optional action.
struct BarButtonItem {
    std::string title;
    std::shared_ptr<Image> image;
    BarButtonSystemItem systemItem = BarButtonSystemItem::None;
    BarButtonItemStyle style = BarButtonItemStyle::Plain;
    std::shared_ptr<View> customView;
    std::function<void()> action;
    bool enabled = true;
    int tag = 0;

    static std::shared_ptr<BarButtonItem> system(BarButtonSystemItem item,
                                                 std::function<void()> action = nullptr);
    static std::shared_ptr<BarButtonItem> titled(const std::string& title,
                                                 std::function<void()> action = nullptr);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    void press() const {
        if (enabled && action) action();
    }
};

// What a controller shows in the navigation bar.
struct NavigationItem {
    std::string title;
    std::shared_ptr<BarButtonItem> leftBarButtonItem, rightBarButtonItem, backBarButtonItem;
    std::shared_ptr<View> titleView;
    bool hidesBackButton = false;
};

} // namespace ui
