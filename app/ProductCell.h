#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class RemoteImageView;
} // namespace ui

struct OfferProduct;

// A row of the More screen's offers: the promoted app's icon (loaded from
// the network, round corners), name, summary and the points its install
// earns. Loaded from the layout "ProductCell".
class ProductCell : public ui::TableViewCell {
  public:
    static constexpr const char* kLayout = "ProductCell";
    static constexpr double kIconCornerRadius = 15;

    // A cell from its layout; null (with the error logged) when the layout
    // cannot be loaded.
    static std::shared_ptr<ProductCell> make();
    std::string className() const override { return "ProductCell"; }

    // Shows `offer`, replacing whatever the cell showed before.
    void showOffer(const OfferProduct& offer);

    // Outlets.
    std::shared_ptr<ui::RemoteImageView> iconImageView;
    std::shared_ptr<ui::Label> titleLabel, detailLabel, scroeLabel;
    std::shared_ptr<ui::Button> downLoadBtn; // drawn only; the row takes the tap
};
