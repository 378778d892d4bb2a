/*
 * Builds an animated image from decoded GIF frames: each RGBA frame becomes an Image at the given
 * scale, and each millisecond delay is stored in seconds. Loading from a file reads the bytes,
 * takes the scale from the path and names every frame after the file. The index lookups return
 * null or 0 outside the range.
 */
#include "platform/ui/GifImage.h"

#include "platform/core/Files.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageDecoder.h"

#include <numeric>

namespace ui {

std::shared_ptr<GifImage> GifImage::withData(std::string_view bytes, double scale) {
    std::vector<int> delays;
    auto decoded = ImageDecoder::decodeGif(bytes, delays);
    if (decoded.empty()) return nullptr;
    auto gif = std::make_shared<GifImage>();
    for (size_t i = 0; i < decoded.size(); ++i) {
        gif->frames_.push_back(
            std::make_shared<Image>(decoded[i].width, decoded[i].height, std::move(decoded[i].rgba), scale));
        // Milliseconds to seconds, so a delay of 100 becomes 0.1.
        gif->delays_.push_back(delays[i] / 1000.0);
    }
    return gif;
}

std::shared_ptr<GifImage> GifImage::withContentsOfFile(const std::filesystem::path& path) {
    auto bytes = core::Files::read(path);
    if (!bytes) return nullptr;
    // The scale comes from the file path.
    auto gif = withData(*bytes, Image::scaleForFile(path));
    if (gif) {
        for (auto& f : gif->frames_)
            f->setName(path.string());
    }
    return gif;
}

std::shared_ptr<Image> GifImage::frameAt(size_t index) const {
    return index < frames_.size() ? frames_[index] : nullptr;
}

double GifImage::delayAt(size_t index) const {
    return index < delays_.size() ? delays_[index] : 0;
}

double GifImage::totalDuration() const {
    return std::accumulate(delays_.begin(), delays_.end(), 0.0);
}

} // namespace ui
