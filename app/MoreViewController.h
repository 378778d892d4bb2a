#pragma once

#include "app/OfferProduct.h"
#include "platform/services/FeedbackClientDelegate.h"
#include "platform/services/ShareSheetDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace services {
class FeedbackService;
}
namespace ui {
class Control;
class Label;
} // namespace ui

// The More screen: one table of three sections. The first holds the points
// balance and the share-the-app row; the second About, the update check,
// the add-WeChat help, rating the app and feedback; the third the promoted
// apps of the online parameter "moreProduct", each earning points once it
// is installed. Made anew on each visit from the home screen; the delegate of
// the shared feedback client while it lives. Main thread only.
class MoreViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::AlertViewDelegate,
                           public services::ShareSheetDelegate,
                           public services::FeedbackClientDelegate {
  public:
    static std::shared_ptr<MoreViewController> create();
    MoreViewController();

    // Redraws the balance row of the More screen on screen, which then reads
    // "当前积分:%.0f", and the offers' scores; nothing while there is none.
    // The points rules call it after every award.
    static void updateAdViewScroes();
    // The More screen whose view is loaded and that still exists, if any.
    static std::shared_ptr<MoreViewController> liveScreen();

    // Layout actions.
    void goBackAction();
    // Opens the download page of the offer whose index is the sender's tag.
    void downLoadAppAction(ui::Control& sender);
    // The alert's text when an offer's page cannot be opened (a key of the
    // localized strings).
    static constexpr const char* kPageNotOpenedText = "无法打开下载页面!";
    // The analytics service's answer to the update check.
    void checkUpdates(const nlohmann::json& info);

    // The offer wall's fixed answers (not used by the screen itself).
    static std::string adWallApplicationKey();
    static std::string adWallScorePasswordKey();
    static bool adWallTestMode() { return false; }
    static bool adWallLogMode() { return false; }
    void adWallShow() {}
    void scoreBuyShow() {}

    // Outlet, and the screen's data.
    std::shared_ptr<ui::TableView> mainTableView;
    std::vector<OfferProduct> resultArray;
    std::string productAdd; // download page of the offer last tapped while not installed
    services::FeedbackService* feedbackClient = nullptr;

    // The balance row's text label as drawn now (null while the row is not on screen).
    std::shared_ptr<ui::Label> pointsLabel() const;

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidUnload() override;
    // ui::TableViewDataSource
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath ip) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, int section) override;
    // ui::TableViewDelegate
    double tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override;
    double tableViewHeightForFooterInSection(ui::TableView&, int) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) override;
    // ui::AlertViewDelegate (the offer's install alert)
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // services::ShareSheetDelegate
    void shareDidFinish(const services::ShareResponse& response) override;
    void shareDidSelectPlatform(const std::string& platform) override;
    void shareViewDidClose(int viewKind) override;

  private:
    std::shared_ptr<MoreViewController> self();
    std::shared_ptr<ui::TableViewCell> infoCell(ui::TableView& table, ui::IndexPath ip);
    std::shared_ptr<ui::TableViewCell> offerCell(ui::TableView& table, int row);
    std::string pointsRowText() const;
    void shareApp();
    void checkForUpdate();
    void rateApp();
    void openFeedback();
    void openOffer(const OfferProduct& offer);
    void openPage(const std::string& url); // says so when it cannot
    void tellPageNotOpened();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    bool pointsRefreshed_ = false; // the balance row reads "当前积分:%.0f" since an award
};
