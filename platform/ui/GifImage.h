#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

class Image;

// The frames of an animated GIF, each composed onto the ones before it as
// the file says, with the delays stored in the file.
class GifImage {
  public:
    // Null when the bytes are not a GIF with at least one frame.
    static std::shared_ptr<GifImage> withData(std::string_view bytes, double scale = 1);
    static std::shared_ptr<GifImage> withContentsOfFile(const std::filesystem::path& path);

    size_t frameCount() const { return frames_.size(); }
    // Null when out of range.
    std::shared_ptr<Image> frameAt(size_t index) const;
    // Delay after frame `index`, in seconds (0 when out of range).
    double delayAt(size_t index) const;
    double totalDuration() const;
    const std::vector<std::shared_ptr<Image>>& frames() const { return frames_; }

  private:
    std::vector<std::shared_ptr<Image>> frames_;
    std::vector<double> delays_;
};

} // namespace ui
