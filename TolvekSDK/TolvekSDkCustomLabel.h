#pragma once
#include "platform/ui/Label.h"
#include <optional>

// The video button's caption: its text drawn with a white outline (line
// width 3, round joins) under the fill in the text colour. The fill itself
// casts no shadow.
class TolvekSDkCustomLabel : public ui::Label {
  public:
    TolvekSDkCustomLabel();
    std::string className() const override { return "TolvekSDkCustomLabel"; }

    // Kept for callers; the outline is always white.
    std::optional<ui::Color> storkeColor() const { return storkeColor_; }
    void setStorkeColor(std::optional<ui::Color> color) { storkeColor_ = color; }

  private:
    std::optional<ui::Color> storkeColor_;
};
