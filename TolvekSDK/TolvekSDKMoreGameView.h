#pragma once
#include "platform/ui/View.h"
#include <memory>
#include <string>

namespace ui {
class Button;
class Image;
class ImageView;
} // namespace ui

// The more-games box: a card inviting the user to follow the maker's WeChat
// public account, laid over the whole key window (tag 256) by the tools
// class. Built from its pictures' natural sizes each time it moves to a
// superview and drawn at half size. OK (touch-down) opens the account's
// link and closes the card; close (touch-down) only closes it.
class TolvekSDKMoreGameView : public ui::View {
  public:
    static constexpr int kTag = 256;
    static constexpr const char* kTitle = "找攻略";
    static constexpr const char* kMessagePrefix = "找攻略，请关注微信公众号：";
    static constexpr const char* kBrand = "Drovani";
    static constexpr const char* kCaption = "去关注";

    std::string className() const override { return "TolvekSDKMoreGameView"; }

    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    // Takes the card apart (the buttons' parts, the buttons, the frame), then
    // leaves the superview.
    void removeFromSuperview() override;

    void okbtnclick();
    void closeBtnClick();
    // A picture of the box's folder in the SDK's bundle; null when missing.
    static std::shared_ptr<ui::Image> getImageFilePathByName(const std::string& name);
    // The account's link (deployment setting "moreGames.accountUrl").
    static std::string accountUrl();

    std::shared_ptr<ui::ImageView> bkgFrame() const { return bkgFrame_; }
    void setBkgFrame(std::shared_ptr<ui::ImageView> v) { bkgFrame_ = std::move(v); }
    std::shared_ptr<ui::Button> btnOK() const { return btnOK_; }
    void setBtnOK(std::shared_ptr<ui::Button> b) { btnOK_ = std::move(b); }
    std::shared_ptr<ui::Button> btnClose() const { return btnClose_; }
    void setBtnClose(std::shared_ptr<ui::Button> b) { btnClose_ = std::move(b); }

  private:
    void build(const std::shared_ptr<ui::View>& superview);
    void takeApart();
    std::shared_ptr<ui::Button> makeButton(const std::string& image, const std::string& action,
                                           void (TolvekSDKMoreGameView::*handler)());
    void addTexts(double frameWidth, double frameHeight);

    std::shared_ptr<ui::ImageView> bkgFrame_;
    std::shared_ptr<ui::Button> btnOK_;
    std::shared_ptr<ui::Button> btnClose_;
};
