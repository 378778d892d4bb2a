/*
 * Declares Slider, a Control whose value stays within a minimum and maximum and follows a
 * horizontal drag through the tracking overrides.
 */
#pragma once

#include "platform/ui/Control.h"

namespace ui {

class Image;

// A horizontal slider; dragging the thumb changes the value and sends
// ValueChanged (at each move when continuous, else at release).
class Slider : public Control {
  public:
    Slider();
    std::string className() const override { return "Slider"; }

    double value() const { return value_; }
    // The value is clamped to the range; animated is accepted but unused.
    void setValue(double v, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    // Only the Normal state is stored.
    void setThumbImage(std::shared_ptr<Image> image, uint32_t state = ControlState::Normal);
    std::shared_ptr<Image> thumbImage() const { return thumb_; }
    void setMinimumTrackImage(std::shared_ptr<Image> image) { minTrack_ = std::move(image); }
    void setMaximumTrackImage(std::shared_ptr<Image> image) { maxTrack_ = std::move(image); }
    std::shared_ptr<Image> minimumTrackImage() const { return minTrack_; }
    std::shared_ptr<Image> maximumTrackImage() const { return maxTrack_; }

    // Each tracking call moves the value to the touch and returns true, so tracking continues.
    bool beginTracking(const Touch& touch) override;
    bool continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch) override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    void trackTo(const Touch& touch);
    // The range starts as 0 to 1 with the value at 0; the setters keep min_ no greater than max_.
    double value_ = 0, min_ = 0, max_ = 1;
    // changedWhileTracking_ matters only when not continuous: it holds back ValueChanged until the
    // drag ends.
    bool continuous_ = true, changedWhileTracking_ = false;
    std::shared_ptr<Image> thumb_, minTrack_, maxTrack_;
};

} // namespace ui
