/*
 * Simulates page loading without fetching anything: start() records the request, asks the
 * delegate, stamps the load with a fresh loadId_ and posts the rest of the work to the main run
 * loop. The posted task does its work only if the view is still alive and no later start or
 * stopLoading has bumped loadId_. It then either fails a non-http(s) address or commits the load:
 * it moves index_ within history_ for back, forward and reload, or appends a new entry. history_
 * and index_ change only inside that task, so currentURL and canGoBack reflect a load only after
 * the loop turns.
 */
#include "platform/ui/WebView.h"

#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/ScrollView.h"

namespace ui {

WebView::WebView() : scroll_(std::make_shared<ScrollView>()) {}

std::string WebView::currentURL() const {
    // index_ stays -1 until the first load finishes, so a fresh view reports an empty address.
    if (index_ < 0) return "";
    return history_[static_cast<size_t>(index_)].url;
}

void WebView::loadRequest(const core::HttpRequest& request) {
    start(request, WebNavigationType::Other, -1);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    html_ = html;
    core::HttpRequest r;
    // Only records a request for the base address (about:blank when none); it asks no delegate and
    // touches no history, so currentURL is unchanged.
    r.url = baseURL.empty() ? "about:blank" : baseURL;
    requests_.push_back(r);
    setNeedsDisplay();
}

void WebView::reload() {
    // Passing index_ itself as the history index makes the finished load leave history_ as it is.
    if (index_ >= 0) start(history_[static_cast<size_t>(index_)], WebNavigationType::Reload, index_);
}

void WebView::stopLoading() {
    // Bumping loadId_ makes a task already posted by start see a stale id and return, so no
    // further delegate callback arrives.
    ++loadId_;
    loading_ = false;
}

void WebView::goBack() {
    if (canGoBack())
        start(history_[static_cast<size_t>(index_ - 1)], WebNavigationType::BackForward, index_ - 1);
}

void WebView::goForward() {
    if (canGoForward())
        start(history_[static_cast<size_t>(index_ + 1)], WebNavigationType::BackForward, index_ + 1);
}

void WebView::start(const core::HttpRequest& request, WebNavigationType type, long historyIndex) {
    // Recorded before the delegate is asked, so even a refused request appears in requests().
    requests_.push_back(request);
    auto d = delegate();
    if (d && !d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) return;
    auto scheme = core::UrlOpener::schemeOf(request.url);
    // A missing scheme or any scheme other than http/https counts as not web, so such a load
    // reports not loading from the start.
    bool web = scheme && (*scheme == "http" || *scheme == "https");
    uint64_t id = ++loadId_;
    loading_ = web;
    std::weak_ptr<View> weak = weak_from_this();
    core::RunLoop::main().post([weak, id, web, request, historyIndex] {
        auto self = std::static_pointer_cast<WebView>(weak.lock());
        // The task holds only a weak pointer, so it quietly does nothing if the view was freed
        // meanwhile.
        if (!self || self->loadId_ != id) return;
        auto d = self->delegate();
        if (!web) {
            if (d) d->webViewDidFailLoadWithError(*self, "unsupported URL: " + request.url);
            return;
        }
        if (d) d->webViewDidStartLoad(*self);
        if (historyIndex >= 0) {
            self->index_ = historyIndex;
        } else {
            // A new page drops the forward history.
            self->history_.resize(static_cast<size_t>(self->index_ + 1));
            // Example: with history [A,B,C] and index_ 0 after going back twice, loading D resizes
            // to [A] and appends, giving [A,D] with index_ 1.
            self->history_.push_back(request);
            self->index_ = static_cast<long>(self->history_.size()) - 1;
        }
        self->loading_ = false;
        self->setNeedsDisplay();
        if (d) d->webViewDidFinishLoad(*self);
    });
}

bool WebView::setProperty(const std::string& key, const nlohmann::json& v) {
    // The comma expression applies the setting and then reports the key as handled; any other key
    // or type goes to View.
    if (key == "scalesPageToFit" && v.is_boolean()) return setScalesPageToFit(v.get<bool>()), true;
    return View::setProperty(key, v);
}

} // namespace ui
