/*
 * Loads a picture over http(s) into a view and shares decoded pictures through one process-wide
 * cache. loadImageFromURL records the address, answers from the cache when it can, and otherwise
 * sends the request. The reply is decoded and cached on a global queue. finished then runs on the
 * main queue and drops replies for an address the view no longer wants.
 */
#include "platform/ui/components/RemoteImageView.h"

#include "platform/core/Http.h"
#include "platform/core/Queue.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>

namespace ui {

namespace {

// Reply bodies are capped at 8 MiB (8 << 20 bytes).
constexpr size_t kMaxImageBytes = 8u << 20;

// Key -> picture, oldest evicted first while the pixels are over budget.
struct ImageCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Image>> images;
    // Keys in insertion order. find never moves a key, so eviction removes the earliest put, not
    // the least used.
    std::deque<std::string> order;
    size_t bytes = 0;

    std::shared_ptr<Image> find(const std::string& key) {
        std::lock_guard lock(mutex);
        auto it = images.find(key);
        return it == images.end() ? nullptr : it->second;
    }
    void put(const std::string& key, std::shared_ptr<Image> image) {
        size_t size = image->byteCount();
        // A picture larger than the whole budget would evict everything and still not fit, so it
        // is not kept.
        if (size > RemoteImageView::kCacheBytes) return;
        std::lock_guard lock(mutex);
        // A key already present keeps its first picture, and its bytes are not counted twice.
        if (!images.emplace(key, std::move(image)).second) return;
        order.push_back(key);
        bytes += size;
        // The new picture fits the budget alone and sits at the back, so eviction stops before
        // reaching it.
        while (bytes > RemoteImageView::kCacheBytes) {
            bytes -= images[order.front()]->byteCount();
            images.erase(order.front());
            order.pop_front();
        }
    }
    void clear() {
        std::lock_guard lock(mutex);
        images.clear();
        order.clear();
        bytes = 0;
    }
    size_t held() {
        std::lock_guard lock(mutex);
        return bytes;
    }
};

ImageCache& cache() {
    // Allocated and never freed, so it outlives static destruction.
    static auto* c = new ImageCache();
    return *c;
}

bool isWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.starts_with("http://") || head.starts_with("https://");
}

} // namespace

void RemoteImageView::loadImageFromURL(const std::string& url) {
    url_ = url;
    // url_ is set first, so an earlier load still in flight is dropped in finished. No completion
    // is called on this path.
    if (!isWebAddress(url)) {
        loading_ = false;
        setImage(nullptr);
        return;
    }
    Size drawn = bounds().size;
    // A view not yet laid out decodes at screen size. For example, 100x50 points at density 2
    // gives the key "200x100 " followed by the address.
    if (drawn.width <= 0 || drawn.height <= 0) drawn = Screen::main().bounds().size;
    double density = Screen::main().scale();
    // The same address drawn larger needs a picture of its own.
    std::string key = std::to_string(int(drawn.width * density)) + "x" +
                      std::to_string(int(drawn.height * density)) + " " + url;
    if (auto cached = cache().find(key)) {
        loading_ = false;
        setImage(cached);
        // On a cache hit the completion runs at once, on the calling thread.
        if (completion_) completion_(true);
        return;
    }
    loading_ = true;
    setImage(nullptr);
    auto request = core::HttpRequest::get(url);
    request.maxReplyBytes = kMaxImageBytes;
    // The reply holds only a weak reference, so a view destroyed meanwhile is skipped rather than
    // kept alive.
    std::weak_ptr<View> weak = weak_from_this();
    core::Http::sendAsync(
        request,
        [weak, url, key, drawn, density](core::HttpResponse response) {
            // A worker thread: the decoding stays off the main queue.
            std::shared_ptr<Image> image;
            if (response.ok() && response.status >= 200 && response.status < 300) {
                image = Image::imageWithData(response.body, 1, drawn, density);
                if (image) {
                    image->setName(url);
                    cache().put(key, image);
                }
            }
            core::Queue::main()->async([weak, url, image] {
                // The cast holds because weak came from this RemoteImageView.
                if (auto view = weak.lock()) static_cast<RemoteImageView&>(*view).finished(url, image);
            });
        },
        core::Queue::global());
}

void RemoteImageView::finished(const std::string& url, std::shared_ptr<Image> image) {
    if (url != url_) return; // superseded by a later load
    loading_ = false;
    // On failure the view stays empty, since the load cleared it, and the completion gets false.
    if (image) setImage(image);
    if (completion_) completion_(image != nullptr);
}

void RemoteImageView::clearCache() {
    cache().clear();
}

size_t RemoteImageView::cachedBytes() {
    return cache().held();
}

} // namespace ui
