/*
 * Declares a spinner view in three styles. Its drawing angle comes from the clock, and its
 * visibility follows its animating state and the hidesWhenStopped rule.
 */
#pragma once

#include "platform/ui/View.h"

namespace ui {

// WhiteLarge measures 37 points square; White and Gray measure 20.
enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
  public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle s) { style_ = s; }
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> c) { color_ = c; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);
    // Spinner angle now (radians), for drawing; turns once a second.
    double angle() const;

    Size sizeThatFits(Size size) const override;
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  private:
    ActivityIndicatorStyle style_;
    std::optional<Color> color_;
    // hidesWhenStopped_ starting true is why a new spinner starts hidden.
    bool animating_ = false, hidesWhenStopped_ = true;
    // Clock time of the last start; angle measures from it.
    double started_ = 0;
};

} // namespace ui
