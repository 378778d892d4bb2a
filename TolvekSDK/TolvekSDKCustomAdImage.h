#pragma once
#include "platform/ui/Image.h"
#include <memory>
#include <optional>
#include <string>

// The full-screen custom ad's picture: its cache in Library/"TolvekSDK_AD_IMG"
// and its presentation over the key window.
class TolvekSDKCustomAdImage {
  public:
    // Digest of the URL, plus the URL's extension when it is 1-5 letters or digits.
    static std::string cacheFileName(const std::string& imageUrl);
    // From the cache or downloaded (worker thread); null when not obtained.
    // A missing cache folder is created (or a file in its place removed) and
    // that show gets no picture. The picture is decoded with no more pixels
    // than covering `screen` points at `density` pixels per point needs.
    static std::shared_ptr<ui::Image> obtain(const std::string& imageUrl, ui::Size screen, double density);
    // The same for the main screen (main thread).
    static std::shared_ptr<ui::Image> obtain(const std::string& imageUrl);
    // Shows the picture centred over the key window (main thread).
    static void present(const std::shared_ptr<ui::Image>& picture, const std::string& jumpUrl,
                        const std::optional<std::string>& projectKey);

    static constexpr size_t kMaxPictureBytes = 8u << 20;
};
