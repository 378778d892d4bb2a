/*
 * Runs the earn-points screen. viewDidLoad makes the screen the table's data source and delegate,
 * reloads it and shows the state title. The title and a coin count of "0" are shown again on each
 * appearance. The row count and each cell both come from openOffers, so both read the same
 * filtered list. Each row's button carries its offer's id as tag and its name as title, and
 * reaches showADView through a weak reference.
 */
#include "app/GetGainViewController.h"

#include "app/ADViewCell.h"
#include "app/Localized.h"
#include "app/OfferWallKeys.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <climits>

namespace {

// A missing key counts as closed. A boolean is taken as is, and a number is open when nonzero.
// Anything else, such as the string "true" or null, counts as closed.
bool isOpen(const nlohmann::json& offer) {
    auto it = offer.find("isOpen");
    if (it == offer.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    return it->is_number() && it->get<double>() != 0;
}

// The offer's "id" as a button tag; 0 when it is no integer in range.
int tagOf(const nlohmann::json& offer) {
    auto it = offer.find("id");
    if (it == offer.end() || !it->is_number_integer()) return 0;
    // Unsigned values are read as uint64_t so that one above INT64_MAX is not turned negative. For
    // example, 3000000000 exceeds INT_MAX and yields tag 0.
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        return v <= uint64_t(INT_MAX) ? static_cast<int>(v) : 0;
    }
    auto v = it->get<int64_t>();
    return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
}

// A missing or non-string name gives an empty button title.
std::string nameOf(const nlohmann::json& offer) {
    auto it = offer.find("name");
    return it != offer.end() && it->is_string() ? it->get<std::string>() : "";
}

} // namespace

std::shared_ptr<GetGainViewController> GetGainViewController::create() {
    return std::make_shared<GetGainViewController>();
}

GetGainViewController::GetGainViewController() : ui::ViewController("GetGainViewController") {
    outlet("stateLabel", &stateLabel);
    outlet("coinLabel", &coinLabel);
    outlet("btnTableView", &btnTableView);
    action("goBackAction:", [this] { goBackAction(); });
}

std::string GetGainViewController::adWallApplicationKey() {
    return OfferWallKeys::adWallApplicationKey();
}

std::string GetGainViewController::adWallScorePasswordKey() {
    return OfferWallKeys::adWallScorePasswordKey();
}

void GetGainViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // shared_from_this needs the screen to be owned by a shared_ptr, as create provides.
    auto me = std::static_pointer_cast<GetGainViewController>(shared_from_this());
    btnTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    btnTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    btnTableView->reloadData();
    showState();
}

void GetGainViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    showState();
}

void GetGainViewController::showState() {
    stateLabel->setText(Localized::text("GetCoin_StateTitle"));
    coinLabel->setText(std::to_string(0L));
}

void GetGainViewController::viewDidUnload() {
    stateLabel = coinLabel = nullptr;
    btnTableView = nullptr;
}

nlohmann::json GetGainViewController::openOffers() const {
    nlohmann::json open = nlohmann::json::array();
    // When the offers value is not an array, the table has zero rows. Elements that are not
    // objects are skipped.
    if (!allRecommondArray.is_array()) return open;
    for (const auto& offer : allRecommondArray)
        if (offer.is_object() && isOpen(offer)) open.push_back(offer);
    return open;
}

int GetGainViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(openOffers().size());
}

// Rows come from the same filtered list the count is taken from.
std::shared_ptr<ui::TableViewCell> GetGainViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                         ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<ADViewCell>(table.dequeueReusableCell("cell"));
    if (!cell) cell = ADViewCell::make();
    // If no ADViewCell can be made, a plain default cell without a button is returned.
    if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto offers = openOffers();
    // The row is checked against a freshly filtered list, so a row past its end gets the cell
    // without setting its button.
    if (ip.row < 0 || ip.row >= static_cast<int>(offers.size())) return cell;
    const auto& offer = offers[size_t(ip.row)];
    cell->titleButton->setTag(tagOf(offer));
    cell->titleButton->setTitle(nameOf(offer));
    // The button's closure holds the screen weakly. A tap after the screen is gone does nothing.
    std::weak_ptr<GetGainViewController> weak =
        std::static_pointer_cast<GetGainViewController>(shared_from_this());
    cell->titleButton->addTarget(
        weak, "showADView:",
        [weak] {
            if (auto screen = weak.lock()) screen->showADView();
        },
        ui::ControlEvent::TouchUpInside);
    return cell;
}

void GetGainViewController::goBackAction() {
    // Does nothing when the screen is not inside a navigation controller.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
