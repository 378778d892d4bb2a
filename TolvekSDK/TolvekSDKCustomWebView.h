#pragma once
#include "platform/core/HttpRequest.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace ui {
class Button;
class GestureRecognizer;
class Image;
class ImageView;
} // namespace ui

// An in-app browser card: a web page inside a decorated frame with a close
// button; a left swipe goes forward, a right swipe back (or closes the card
// on the first page). Built from its pictures' natural sizes and scaled down
// as a whole; the pictures and the page's size follow the key window's
// orientation. Main thread only.
class TolvekSDKCustomWebView : public ui::View, public ui::WebViewDelegate {
  public:
    // Registers the class "TolvekSDKCustomWebView", whose
    // "initWithURLStringAndHeaders" (link text, header dictionary) gives a
    // new card as a block holding std::shared_ptr<ui::View>.
    static void registerClass();

    // Builds the parts and starts loading the page.
    static std::shared_ptr<TolvekSDKCustomWebView> initWithURLStringAndHeaders(const std::string& url,
                                                                               const nlohmann::json& headers);
    // The page's request: "http://" in front unless the link begins with
    // "http://" or "https://", 5-second time-out, exactly the given text headers.
    static core::HttpRequest makeWebRequestWithHeaders(const std::string& url, const nlohmann::json& headers);
    static constexpr double kTimeout = 5.0;

    std::string className() const override { return "TolvekSDKCustomWebView"; }
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void swipeAction(ui::GestureRecognizer& recognizer);
    void closeSelf();
    // Drops the swipes, takes the parts apart, then leaves the superview.
    void removeFromSuperview() override;

    // A picture of the orientation's folder in the SDK's bundle; null when missing.
    static std::shared_ptr<ui::Image> getImageFilePathByName(const std::string& name);

    std::shared_ptr<ui::Button> closeButton() const { return closeButton_; }
    void setCloseButton(std::shared_ptr<ui::Button> b) { closeButton_ = std::move(b); }
    std::shared_ptr<ui::ImageView> backGroudImage() const { return backGroudImage_; }
    void setBackGroudImage(std::shared_ptr<ui::ImageView> v) { backGroudImage_ = std::move(v); }
    std::shared_ptr<ui::WebView> contentWeb() const { return contentWeb_; }
    void setContentWeb(std::shared_ptr<ui::WebView> w) { contentWeb_ = std::move(w); }

  private:
    void build(const std::string& url, const nlohmann::json& headers);
    void addSwipe(uint32_t direction);

    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::ImageView> backGroudImage_;
    std::shared_ptr<ui::WebView> contentWeb_;
};
