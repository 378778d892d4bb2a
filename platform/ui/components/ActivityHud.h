#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class ActivityIndicatorView;
class Label;

// "Busy" display over a view: a dimmed cover that takes the touches, with a
// dark rounded box holding a spinning indicator and a label. One per view:
// showing again over the same view changes its label. Main thread; calls
// from other threads are moved to the main queue.
class ActivityHud : public View {
  public:
    // Over `view` (the key window when null).
    static std::shared_ptr<ActivityHud> showActivity(const std::shared_ptr<View>& view,
                                                     const std::string& label);
    // Removes the display over `view`.
    static void removeActivity(const std::shared_ptr<View>& view);
    // Removes every display on screen.
    static void removeActivity();
    // The display over `view`, if any.
    static std::shared_ptr<ActivityHud> activityIn(const std::shared_ptr<View>& view);
    // The displays on screen, oldest first.
    static std::vector<std::shared_ptr<ActivityHud>> visibleHuds();

    std::string className() const override { return "ActivityHud"; }
    std::string label() const;
    void setLabel(const std::string& text);
    std::shared_ptr<ActivityIndicatorView> spinner() const { return spinner_; }
    std::shared_ptr<View> box() const { return box_; }
    void layoutSubviews() override;

  private:
    void build();
    void dismiss();

    std::shared_ptr<View> box_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> label_;
};

} // namespace ui
