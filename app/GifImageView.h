#pragma once

#include "platform/ui/ImageView.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace core {
class Timer;
}
namespace ui {
class GifImage;
}

// Plays the frames of one GIF at a fixed 0.12 s per frame (the delays stored
// in the file are not used). The first frame shown is frame 1 (frame 0 for a
// one-frame file) and frame 0 ends each cycle. A file with no readable frame
// draws nothing.
class GifImageView : public ui::ImageView {
  public:
    static constexpr double kFrameInterval = 0.12;

    static std::shared_ptr<GifImageView> initWithFrameFilePath(const ui::Rect& frame,
                                                               const std::filesystem::path& path);
    static std::shared_ptr<GifImageView> initWithFrameData(const ui::Rect& frame, std::string_view bytes);
    ~GifImageView() override;

    std::string className() const override { return "GifImageView"; }
    size_t count() const { return count_; }
    size_t index() const { return index_; }
    void play();
    // Stops the frame timer, then leaves the superview.
    void removeFromSuperview() override;

  private:
    void start(std::shared_ptr<ui::GifImage> gif);

    std::shared_ptr<ui::GifImage> gif_;
    size_t count_ = 0;
    size_t index_ = 0;
    std::shared_ptr<core::Timer> timer_;
};
