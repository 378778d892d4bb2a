#pragma once

#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Control;
class Image;
class ImageView;
class Label;
} // namespace ui

// One item of a UIMenuBar: its title, icon, target and action, and the cell
// that draws it (a square control holding the icon and a caption under it).
class UIMenuBarItem : public std::enable_shared_from_this<UIMenuBarItem> {
  public:
    using Action = std::function<void()>;

    // `action` empty makes an inert item; the item keeps `target` alive.
    static std::shared_ptr<UIMenuBarItem>
    initWithTitleTargetImageAction(const std::optional<std::string>& title, std::shared_ptr<void> target,
                                   std::shared_ptr<ui::Image> image, Action action);

    const std::string& title() const { return title_; }
    std::shared_ptr<ui::Image> image() const { return image_; }
    double sizeValue() const { return sizeValue_; }
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    std::shared_ptr<ui::Control> containView() const { return containView_; }
    void setContainView(std::shared_ptr<ui::Control> view) { containView_ = std::move(view); }
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }

  private:
    UIMenuBarItem() = default;
    void setup();
    void layOutSubviews();
    void addHighlight();
    void removeHighlight();

    std::string title_;
    std::shared_ptr<ui::Image> image_;
    std::shared_ptr<void> target_;
    Action action_;
    std::shared_ptr<ui::Control> containView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    double sizeValue_ = 0;
};
