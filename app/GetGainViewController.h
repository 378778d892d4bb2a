#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace ui {
class Label;
}

// The earn-points screen: a state line, the coins earned and a list of
// offer buttons, one per open offer of `allRecommondArray` (elements
// {"id": integer, "name": text, "isOpen": boolean}). No screen opens it and
// nothing fills its list yet. Main thread only.
class GetGainViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
  public:
    static std::shared_ptr<GetGainViewController> create();
    GetGainViewController();

    // Layout action: pops this screen, animated.
    void goBackAction();
    // An offer button's action: nothing yet.
    void showADView() {}

    // The offer wall's fixed answers.
    static std::string adWallApplicationKey();
    static std::string adWallScorePasswordKey();
    static bool adWallTestMode() { return false; }
    static bool adWallLogMode() { return false; }

    // Outlets, and the offers.
    std::shared_ptr<ui::Label> stateLabel, coinLabel;
    std::shared_ptr<ui::TableView> btnTableView;
    nlohmann::json allRecommondArray = nlohmann::json::array();

    // The open offers, in order: the table's rows.
    nlohmann::json openOffers() const;

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;
    // ui::TableViewDataSource
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath ip) override;
    // ui::TableViewDelegate
    double tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 65; }

  private:
    void showState();
};
