#include "platform/ui/components/RemoteImageView.h"

#include "platform/core/Http.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>

namespace ui {

namespace {

constexpr size_t kCacheEntries = 64;
constexpr size_t kMaxImageBytes = 8u << 20;

// Address -> picture, oldest evicted first.
struct ImageCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Image>> images;
    std::deque<std::string> order;

    std::shared_ptr<Image> find(const std::string& url) {
        std::lock_guard lock(mutex);
        auto it = images.find(url);
        return it == images.end() ? nullptr : it->second;
    }
    void put(const std::string& url, std::shared_ptr<Image> image) {
        std::lock_guard lock(mutex);
        if (images.emplace(url, std::move(image)).second) order.push_back(url);
        while (order.size() > kCacheEntries) {
            images.erase(order.front());
            order.pop_front();
        }
    }
    void clear() {
        std::lock_guard lock(mutex);
        images.clear();
        order.clear();
    }
};

ImageCache& cache() {
    static ImageCache c;
    return c;
}

bool isWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.starts_with("http://") || head.starts_with("https://");
}

} // namespace

void RemoteImageView::loadImageFromURL(const std::string& url) {
    url_ = url;
    if (!isWebAddress(url)) {
        loading_ = false;
        setImage(nullptr);
        return;
    }
    if (auto cached = cache().find(url)) {
        loading_ = false;
        setImage(cached);
        if (completion_) completion_(true);
        return;
    }
    loading_ = true;
    setImage(nullptr);
    auto request = core::HttpRequest::get(url);
    request.maxReplyBytes = kMaxImageBytes;
    std::weak_ptr<View> weak = weak_from_this();
    core::Http::sendAsync(request, [weak, url](core::HttpResponse response) {
        std::shared_ptr<Image> image;
        if (response.ok() && response.status >= 200 && response.status < 300) {
            image = Image::imageWithData(response.body);
            if (image) {
                image->setName(url);
                cache().put(url, image);
            }
        }
        if (auto view = weak.lock()) static_cast<RemoteImageView&>(*view).finished(url, image);
    });
}

void RemoteImageView::finished(const std::string& url, std::shared_ptr<Image> image) {
    if (url != url_) return; // superseded by a later load
    loading_ = false;
    if (image) setImage(image);
    if (completion_) completion_(image != nullptr);
}

void RemoteImageView::clearCache() {
    cache().clear();
}

} // namespace ui
