/*
 * Builds a left-list row from its layout. The cell class is registered with the loader once, and
 * the layout is loaded with three outlets bound to locals. Those are copied into the cell only
 * when the root is a FunnyLIstCell; otherwise the error is logged and null is returned.
 */
#include "app/FunnyLIstCell.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"

#include <mutex>

std::shared_ptr<FunnyLIstCell> FunnyLIstCell::make() {
    // Registration must happen before the load so the loader can create this class as the root.
    static std::once_flag registered;
    std::call_once(registered, [] {
        ui::NibLoader::registerClass("FunnyLIstCell", [] { return std::make_shared<FunnyLIstCell>(); });
    });
    std::shared_ptr<ui::Label> title;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::ImageView> frame;
    ui::NibConnections connections;
    connections.outlet("listTitleText", &title);
    connections.outlet("listImageButton", &button);
    connections.outlet("listFrameImageView", &frame);
    auto result = ui::NibLoader::load(kLayout, connections);
    auto cell = std::dynamic_pointer_cast<FunnyLIstCell>(result.root);
    if (!cell) {
        core::Log::error(std::string("layout ") + kLayout + ": " +
                         (result.error.empty() ? "the root is not a FunnyLIstCell" : result.error));
        return nullptr;
    }
    cell->listTitleText = title;
    cell->listImageButton = button;
    cell->listFrameImageView = frame;
    return cell;
}
