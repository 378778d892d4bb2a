/*
 * Builds an earn-points row from its layout. The class is registered with the layout loader once
 * per process. The load connects the "titleButton" outlet into a local pointer, which is copied
 * onto the cell only after the root proves to be an ADViewCell.
 */
#include "app/ADViewCell.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/NibLoader.h"

#include <mutex>

std::shared_ptr<ADViewCell> ADViewCell::make() {
    static std::once_flag registered;
    // call_once makes the registration happen a single time, even when cells are made from several
    // threads at once.
    std::call_once(registered, [] {
        ui::NibLoader::registerClass("ADViewCell", [] { return std::make_shared<ADViewCell>(); });
    });
    std::shared_ptr<ui::Button> button;
    ui::NibConnections connections;
    connections.outlet("titleButton", &button);
    auto result = ui::NibLoader::load(kLayout, connections);
    auto cell = std::dynamic_pointer_cast<ADViewCell>(result.root);
    if (!cell) {
        // The loader's own error is logged when it gave one; otherwise the root was missing or of
        // another class.
        core::Log::error(std::string("layout ") + kLayout + ": " +
                         (result.error.empty() ? "the root is not an ADViewCell" : result.error));
        return nullptr;
    }
    cell->titleButton = button;
    return cell;
}
