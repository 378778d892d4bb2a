#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A row of the library's left list: a frame picture, a title and a button
// over the whole row that selects it. Loaded from the layout "FunnyListCell".
class FunnyLIstCell : public ui::TableViewCell {
  public:
    static constexpr const char* kLayout = "FunnyListCell";

    // A cell from its layout; null (with the error logged) when the layout
    // cannot be loaded.
    static std::shared_ptr<FunnyLIstCell> make();
    std::string className() const override { return "FunnyLIstCell"; }

    std::shared_ptr<ui::Label> listTitleText;
    std::shared_ptr<ui::Button> listImageButton;
    std::shared_ptr<ui::ImageView> listFrameImageView;
};
