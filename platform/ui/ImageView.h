#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class Image;

// Shows an image, or cycles through animation frames on the clock.
class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(std::shared_ptr<Image> image);
    std::string className() const override { return "ImageView"; }

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) {
        highlighted_ = on;
        setNeedsDisplay();
    }

    // Frame animation: `animationDuration` is one cycle through all frames
    // (0 means 1/30 s per frame); a repeat count of 0 repeats forever.
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return frames_; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> frames);
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds) { duration_ = seconds; }
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int count) { repeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // Index of the frame on screen now (-1 when not animating).
    int currentFrameIndex() const;
    // Clock time at which the frame on screen next changes (-1 when not
    // animating).
    double nextFrameTime() const;
    // The image on screen now: the current frame while animating, else the
    // (highlighted) image.
    std::shared_ptr<Image> currentImage() const;

    Size sizeThatFits(Size size) const override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    double cycleLength() const;

    std::shared_ptr<Image> image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<Image>> frames_;
    double duration_ = 0;
    int repeatCount_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
};

} // namespace ui
