#pragma once

#include "platform/core/HttpRequest.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class WebView;
class ScrollView;

enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Told about loads; every call has a default.
class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const core::HttpRequest&,
                                                                 WebNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const std::string& /*error*/) {}
};

// A web page area. Nothing is fetched: loads are recorded (tests and the
// shell read them) and finish on the next turn of the main loop. Only
// http and https addresses load; anything else fails.
class WebView : public View {
  public:
    WebView();
    std::string className() const override { return "WebView"; }

    void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const core::HttpRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void reload();
    void stopLoading();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<long>(history_.size()); }
    void goBack();
    void goForward();
    bool isLoading() const { return loading_; }

    // The page on screen ("" before the first load) and every request asked for.
    std::string currentURL() const;
    const std::string& html() const { return html_; }
    const std::vector<core::HttpRequest>& requests() const { return requests_; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }
    std::shared_ptr<ScrollView> scrollView() const { return scroll_; }

    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    void start(const core::HttpRequest& request, WebNavigationType type, long historyIndex);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::vector<core::HttpRequest> requests_;
    std::vector<core::HttpRequest> history_;
    long index_ = -1;
    std::string html_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    uint64_t loadId_ = 0;
    std::shared_ptr<ScrollView> scroll_;
};

} // namespace ui
