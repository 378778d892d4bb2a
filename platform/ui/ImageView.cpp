/*
 * Shows an image, a highlighted image, or a frame animation. Animation is not timer-driven: the
 * only state is a flag and a start time, and currentFrameIndex, currentImage and nextFrameTime
 * work from the clock on each call, so the drawing side must redraw at nextFrameTime. setProperty
 * maps nib keys onto these setters.
 */
#include "platform/ui/ImageView.h"

#include "platform/core/Clock.h"
#include "platform/ui/NibImages.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
double now() {
    return core::Clock::current().now();
}
} // namespace

ImageView::ImageView() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

// The frame is placed at the origin with the image's size in points.
ImageView::ImageView(std::shared_ptr<Image> image) : ImageView() {
    image_ = std::move(image);
    Size s = imageSize(image_);
    setFrame({0, 0, s.width, s.height});
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> frames) {
    frames_ = std::move(frames);
    if (frames_.empty()) stopAnimating();
}

double ImageView::cycleLength() const {
    if (frames_.empty()) return 0;
    // The default is 30 frames per second: 12 frames make a 0.4 s cycle.
    return duration_ > 0 ? duration_ : frames_.size() / 30.0;
}

void ImageView::startAnimating() {
    if (frames_.empty()) return;
    // Starting again while running keeps the original start time.
    if (isAnimating()) return;
    animating_ = true;
    animationStart_ = now();
}

void ImageView::stopAnimating() {
    animating_ = false;
}

bool ImageView::isAnimating() const {
    if (!animating_ || frames_.empty()) return false;
    // A finite repeat count ends the animation after that many cycles.
    if (repeatCount_ > 0 && now() - animationStart_ >= cycleLength() * repeatCount_) return false;
    return true;
}

int ImageView::currentFrameIndex() const {
    if (!isAnimating()) return -1;
    double perFrame = cycleLength() / static_cast<double>(frames_.size());
    // Example: 10 frames, a 1 s cycle, 2.35 s elapsed: floor(23.5) = 23, and 23 % 10 = 3.
    auto index = static_cast<long>(std::floor((now() - animationStart_) / perFrame));
    return static_cast<int>(index % static_cast<long>(frames_.size()));
}

double ImageView::nextFrameTime() const {
    if (!isAnimating()) return -1;
    double perFrame = cycleLength() / static_cast<double>(frames_.size());
    // The next frame boundary: with 0.1 s frames and 2.35 s elapsed, it is start + 2.4.
    double next = animationStart_ + (std::floor((now() - animationStart_) / perFrame) + 1) * perFrame;
    // A finite animation's last frame gives way to the still image.
    if (repeatCount_ > 0) next = std::min(next, animationStart_ + cycleLength() * repeatCount_);
    return next;
}

std::shared_ptr<Image> ImageView::currentImage() const {
    int i = currentFrameIndex();
    if (i >= 0) return frames_[static_cast<size_t>(i)];
    // The animation takes precedence; the highlighted image applies only when one is set.
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size size) const {
    auto img = currentImage();
    return img ? imageSize(img) : size;
}

bool ImageView::setProperty(const std::string& key, const nlohmann::json& v) {
    if ((key == "image" || key == "highlightedImage") && v.is_string()) {
        auto img = imageNamed(v.get<std::string>());
        if (key == "image")
            setImage(img);
        else
            setHighlightedImage(img);
        return true;
    }
    if (key == "animationImages" && v.is_array()) {
        std::vector<std::shared_ptr<Image>> frames;
        // A non-string entry rejects the key and leaves the frames unchanged; names that do not
        // resolve are dropped.
        for (auto& name : v) {
            if (!name.is_string()) return false;
            if (auto img = imageNamed(name.get<std::string>())) frames.push_back(img);
        }
        setAnimationImages(std::move(frames));
        return true;
    }
    if (key == "animationDuration" && v.is_number()) return setAnimationDuration(v.get<double>()), true;
    if (key == "animationRepeatCount" && v.is_number_integer())
        return setAnimationRepeatCount(v.get<int>()), true;
    if (key == "highlighted" && v.is_boolean()) return setHighlighted(v.get<bool>()), true;
    // Keys or value types not handled here go to View.
    return View::setProperty(key, v);
}

} // namespace ui
