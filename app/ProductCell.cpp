/*
 * Builds offer rows from the "ProductCell" layout and fills them from an offer. make binds the
 * named outlets to locals and copies them into the cell only once the root proves to be a
 * ProductCell, so showOffer can rely on them being set.
 */
#include "app/ProductCell.h"

#include "app/OfferProduct.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/components/RemoteImageView.h"

#include <mutex>

std::shared_ptr<ProductCell> ProductCell::make() {
    static std::once_flag registered;
    // Runs once per process however many cells are made; the loader builds the root and the icon
    // view by these registered names.
    std::call_once(registered, [] {
        ui::NibLoader::registerClass("ProductCell", [] { return std::make_shared<ProductCell>(); });
        ui::NibLoader::registerClass("RemoteImageView",
                                     [] { return std::make_shared<ui::RemoteImageView>(); });
    });
    std::shared_ptr<ui::RemoteImageView> icon;
    std::shared_ptr<ui::Label> title, detail, score;
    std::shared_ptr<ui::Button> download;
    ui::NibConnections connections;
    connections.outlet("iconImageView", &icon);
    connections.outlet("titleLabel", &title);
    connections.outlet("detailLabel", &detail);
    connections.outlet("scroeLabel", &score);
    connections.outlet("downLoadBtn", &download);
    auto result = ui::NibLoader::load(kLayout, connections);
    auto cell = std::dynamic_pointer_cast<ProductCell>(result.root);
    // A wrong root yields null. The logged reason is the loader's own error when it gave one,
    // otherwise a fixed text.
    if (!cell) {
        core::Log::error(std::string("layout ") + kLayout + ": " +
                         (result.error.empty() ? "the root is not a ProductCell" : result.error));
        return nullptr;
    }
    cell->iconImageView = icon;
    cell->titleLabel = title;
    cell->detailLabel = detail;
    cell->scroeLabel = score;
    cell->downLoadBtn = download;
    return cell;
}

void ProductCell::showOffer(const OfferProduct& offer) {
    // Clearing first keeps a reused cell from showing the previous offer's icon while the new one
    // loads.
    iconImageView->setImage(nullptr);
    iconImageView->loadImageFromURL(offer.icon);
    iconImageView->layer().cornerRadius = kIconCornerRadius;
    iconImageView->setClipsToBounds(true);
    scroeLabel->setText(offer.scoreText());
    titleLabel->setText(offer.name);
    detailLabel->setText(offer.summary);
}
