#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
}

// A row of the earn-points screen: one offer button. Loaded from the layout
// "ADViewCell".
class ADViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kLayout = "ADViewCell";

    // A cell from its layout; null (with the error logged) when the layout
    // cannot be loaded.
    static std::shared_ptr<ADViewCell> make();
    std::string className() const override { return "ADViewCell"; }

    // Outlet.
    std::shared_ptr<ui::Button> titleButton;
};
