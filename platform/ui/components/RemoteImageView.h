#pragma once

#include "platform/ui/ImageView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// An image view that fetches its picture over http(s) and shows it when it
// arrives (on the main queue). Only the latest requested address counts: an
// older reply that comes in later is dropped. The picture is decoded off
// the main queue with no more pixels than the view's size needs on the
// screen (the screen's size while the view has none), and kept in a small
// process-wide memory cache by address and size, bounded by the bytes of
// its pixels.
class RemoteImageView : public ImageView {
  public:
    // Pixel bytes the cache keeps at most; a larger picture is not kept.
    static constexpr size_t kCacheBytes = 32u << 20;

    std::string className() const override { return "RemoteImageView"; }

    // Starts loading `url`. Addresses other than http:// and https:// load
    // nothing; the view is then left empty.
    void loadImageFromURL(const std::string& url);
    const std::string& url() const { return url_; }
    bool isLoading() const { return loading_; }
    // Called on the main queue when a load ends (true when an image was shown).
    void setCompletion(std::function<void(bool)> completion) { completion_ = std::move(completion); }

    static void clearCache();
    // Pixel bytes the cache holds now.
    static size_t cachedBytes();

  private:
    void finished(const std::string& url, std::shared_ptr<Image> image);

    std::string url_;
    bool loading_ = false;
    std::function<void(bool)> completion_;
};

} // namespace ui
