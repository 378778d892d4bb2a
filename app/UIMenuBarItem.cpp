/*
 * Builds one menu-bar cell. The factory stores the title, image, target and action, then makes a
 * square control holding an image view and a one-line white caption. setup then wires the
 * highlight handlers and lays the subviews out. Every handler reaches the item through a weak
 * reference and does nothing once the item is gone.
 */
#include "app/UIMenuBarItem.h"

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

std::shared_ptr<UIMenuBarItem>
UIMenuBarItem::initWithTitleTargetImageAction(const std::optional<std::string>& title,
                                              std::shared_ptr<void> target, std::shared_ptr<ui::Image> image,
                                              Action action) {
    // The constructor is private, so the factory calls new itself. The shared_ptr must own the
    // item before setup calls weak_from_this; otherwise that weak pointer would be empty.
    std::shared_ptr<UIMenuBarItem> item(new UIMenuBarItem());
    item->title_ = title.value_or("");
    // The item builds its own Image from the given one. Without an image, image_ stays null and
    // the image view is made from null.
    if (image) item->image_ = std::make_shared<ui::Image>(*image);
    item->target_ = std::move(target);
    item->action_ = std::move(action);

    item->containView_ = ui::View::make<ui::Control>();
    std::weak_ptr<UIMenuBarItem> weak = item;
    // The action is read at tap time, so an item whose action is cleared does nothing.
    item->containView_->addTarget(
        item, "action",
        [weak] {
            auto self = weak.lock();
            if (self && self->action_) self->action_();
        },
        ui::ControlEvent::TouchUpInside);

    item->imageView_ = std::make_shared<ui::ImageView>(item->image_);
    item->titleLabel_ = ui::View::make<ui::Label>();
    item->titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    item->titleLabel_->setBackgroundColor(ui::Color::clear());
    item->titleLabel_->setTextColor(ui::Color::white());
    item->titleLabel_->setNumberOfLines(1);
    item->titleLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    item->titleLabel_->setFont(ui::Font::system(13));
    item->titleLabel_->setText(item->title_);
    item->containView_->addSubview(item->imageView_);
    item->containView_->addSubview(item->titleLabel_);

    // Three cells fit across the screen after a 40-point margin. A 375-point width gives (375 -
    // 40) / 3 ≈ 111.7 points per side.
    item->sizeValue_ = (ui::Screen::main().bounds().width() - 40) / 3;
    // setup lays the cell out from sizeValue_, so it must run after sizeValue_ is set.
    item->setup();
    return item;
}

void UIMenuBarItem::setup() {
    containView_->setBackgroundColor(ui::Color::clear());
    std::weak_ptr<UIMenuBarItem> weak = weak_from_this();
    containView_->addTarget(
        weak_from_this(), "addHighlight",
        [weak] {
            if (auto self = weak.lock()) self->addHighlight();
        },
        ui::ControlEvent::TouchDown);
    // Every way a touch can end clears the background that TouchDown set.
    containView_->addTarget(
        weak_from_this(), "removeHighlight",
        [weak] {
            if (auto self = weak.lock()) self->removeHighlight();
        },
        ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside | ui::ControlEvent::TouchCancel);
    layOutSubviews();
}

void UIMenuBarItem::layOutSubviews() {
    double s = sizeValue_;
    containView_->setFrame({0, 0, s, s});
    // The 60-point icon is centred horizontally and raised 10 points above centre, leaving the
    // bottom free for the caption. For s ≈ 111.7 it starts at (25.8, 15.8).
    imageView_->setFrame({s / 2 - 30, s / 2 - 40, 60, 60});
    // The caption fills the lowest 25 points, with a 2-point inset on each side.
    titleLabel_->setFrame({2, s - 25, s - 4, 25});
}

void UIMenuBarItem::addHighlight() {
    containView_->setBackgroundColor(ui::Color::rgba(1.0, 0.5, 0.0, 0.0));
}

void UIMenuBarItem::removeHighlight() {
    containView_->setBackgroundColor(ui::Color::clear());
}
