/*
 * The "more" screen: a table with an info section (a tall first row, the points balance and a
 * share row), an action section (about, update check, add-WX screen, rating, feedback) and an
 * offer section whose rows come from the online parameter "moreProduct". The balance comes from
 * CommentSlove; each load stores the screen in a static weak slot and registers
 * updateAdViewScroes, so balance changes redraw the balance and offer rows. Tapping an offer
 * decides PendingReward and shows an alert whose button opens the saved productAdd. Share-sheet
 * callbacks award kSharePoints when a share ends with status 200.
 */
#include "app/MoreViewController.h"

#include "app/AboutViewController.h"
#include "app/AddWXViewController.h"
#include "app/CommentSlove.h"
#include "app/Localized.h"
#include "app/OfferWallKeys.h"
#include "app/PendingReward.h"
#include "app/ProductCell.h"
#include "app/ShareReward.h"
#include "app/SideScreenLayout.h"
#include "app/StringUtil.h"
#include "app/WebAddress.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/FeedbackScreen.h"
#include "platform/services/FeedbackService.h"
#include "platform/services/ShareSheetService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/components/ToastView.h"

#include <algorithm>

namespace {

// These values are the table's section indexes and also build the Localized keys
// ("section%d-row%d"), so renumbering changes which texts are looked up.
enum Section { kInfoSection = 0, kActionSection = 1, kOfferSection = 2 };
// tableViewDidSelectRowAtIndexPath handles info row 2 and action rows 0-4, so these counts must
// stay in step with that switch.
constexpr int kInfoRows = 3, kActionRows = 5;
constexpr int kSharePoints = 10;
// The share service's answers that end a share, and the view whose closing
// leaves the status bar hidden.
constexpr int kShareAnswerKinds[] = {0, 5};
constexpr int kKeepStatusBarHiddenViewKind = 10;

// A function-local static, so the slot exists before any screen does; it is weak, so it keeps no
// screen alive, and each viewDidLoad overwrites it, so only the last loaded screen is reached.
std::weak_ptr<MoreViewController>& live() {
    static std::weak_ptr<MoreViewController> screen;
    return screen;
}

// fmt must take exactly one double; the balance is converted first, so "%.0f" with a balance of 12
// gives "12".
std::string balanceText(const char* fmt) {
    return StringUtil::format(fmt, double(CommentSlove::scroes()));
}

// Empty when the setting is absent.
std::string analyticsKey() {
    return core::Settings::getString("analytics.appKey").value_or("");
}

// The version shown to users ("CFBundleShortVersionString").
std::string shortVersion() {
    auto version = core::Bundle::mainBundle().infoValue("CFBundleShortVersionString");
    // Empty when the key is missing or holds no string.
    return version.is_string() ? version.get<std::string>() : "";
}

// Empty when the online parameter has not been delivered.
std::string onlineParam(const std::string& name) {
    return services::AnalyticsService::shared().readOnlineParam(name).value_or("");
}

} // namespace

std::shared_ptr<MoreViewController> MoreViewController::create() {
    return std::make_shared<MoreViewController>();
}

MoreViewController::MoreViewController() : ui::ViewController("MoreViewController") {
    outlet("mainTableView", &mainTableView);
    action("goBackAction:", [this] { goBackAction(); });
    action(
        "downLoadAppAction:", [this](ui::Control& sender) { downLoadAppAction(sender); }, false);
}

// Needs the screen to be owned by a shared_ptr, as create() does; shared_from_this fails
// otherwise, and viewDidLoad relies on it.
std::shared_ptr<MoreViewController> MoreViewController::self() {
    return std::static_pointer_cast<MoreViewController>(shared_from_this());
}

// Null unless the view is loaded and the table outlet is set; viewDidUnload clears the outlet, so
// an unloaded screen is never redrawn.
std::shared_ptr<MoreViewController> MoreViewController::liveScreen() {
    auto screen = live().lock();
    return screen && screen->isViewLoaded() && screen->mainTableView ? screen : nullptr;
}

std::string MoreViewController::adWallApplicationKey() {
    return OfferWallKeys::adWallApplicationKey();
}

std::string MoreViewController::adWallScorePasswordKey() {
    return OfferWallKeys::adWallScorePasswordKey();
}

// ---- Loading

void MoreViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The offer section's row count follows this list, so it is filled before the first reload.
    resultArray =
        OfferProduct::listFromParam(services::AnalyticsService::shared().readOnlineParam("moreProduct"));
    auto me = self();
    mainTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    mainTableView->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    auto background = ui::View::make<ui::ImageView>();
    background->setImage(ui::Image::imageNamed("960-otherBG.png"));
    mainTableView->setBackgroundView(background);

    auto& feedback = services::FeedbackService::shared();
    feedback.enableFeedbackLog(true);
    // Only a raw pointer to the shared service is kept.
    feedbackClient = &feedback;
    feedback.attachFeedbackClient(analyticsKey(),
                                  std::static_pointer_cast<services::FeedbackClientDelegate>(me));

    if (SideScreenLayout::beforeSystem7()) {
        SideScreenLayout::moveSubviewsUp(*view());
        SideScreenLayout::growTaller(*mainTableView);
    }
    // Stored before the handler is registered, so a balance update arriving at once already finds
    // this screen.
    live() = me;
    CommentSlove::setUpdateScroesHandler(&MoreViewController::updateAdViewScroes);
    mainTableView->reloadData();
}

void MoreViewController::viewDidUnload() {
    // Clearing the outlet is what makes liveScreen return null from here on.
    mainTableView = nullptr;
    resultArray.clear();
}

// ---- The balance row

// The offers' scores follow the balance and the awards given, so they are
// drawn again with it.
void MoreViewController::updateAdViewScroes() {
    auto screen = liveScreen();
    if (!screen) return;
    // From now on this screen's balance row uses the short format in pointsRowText; the flag is
    // never reset.
    screen->pointsRefreshed_ = true;
    // The balance row plus every offer row: with 3 offers, 4 rows are reloaded.
    std::vector<ui::IndexPath> rows{{kInfoSection, 1}};
    for (int row = 0; row < static_cast<int>(screen->resultArray.size()); ++row)
        rows.push_back({kOfferSection, row});
    screen->mainTableView->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
}

std::string MoreViewController::pointsRowText() const {
    // Before any refresh the row shows the localized label and the balance padded with spaces,
    // e.g. label + "12    "; after one it shows a fixed label and the balance.
    if (pointsRefreshed_) return balanceText("当前积分:%.0f");
    return Localized::text("section0-row1") + balanceText("%.0f    ");
}

std::shared_ptr<ui::Label> MoreViewController::pointsLabel() const {
    // Null when there is no table or no cell for that row.
    auto cell = mainTableView ? mainTableView->cellForRowAtIndexPath({kInfoSection, 1}) : nullptr;
    return cell ? cell->textLabel() : nullptr;
}

// ---- Table

int MoreViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    switch (section) {
    case kInfoSection:
        return kInfoRows;
    case kActionSection:
        return kActionRows;
    case kOfferSection:
        return static_cast<int>(resultArray.size());
    default:
        return 0;
    }
}

// Every section, the offer section included, gets its header from "section<n>".
std::optional<std::string> MoreViewController::tableViewTitleForHeaderInSection(ui::TableView&, int section) {
    return Localized::text("section" + std::to_string(section));
}

// Offer rows 85, the first info row 80, all other rows 45.
double MoreViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath ip) {
    if (ip.section == kOfferSection) return 85;
    return ip.section == kInfoSection && ip.row == 0 ? 80 : 45;
}

std::shared_ptr<ui::TableViewCell> MoreViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath ip) {
    if (ip.section == kOfferSection) return offerCell(table, ip.row);
    return infoCell(table, ip);
}

std::shared_ptr<ui::TableViewCell> MoreViewController::infoCell(ui::TableView& table, ui::IndexPath ip) {
    // Info and action rows share the "cell" reuse id with the Value1 style.
    auto cell = table.dequeueReusableCell("cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "cell");
    auto text = cell->textLabel();
    auto detail = cell->detailTextLabel();
    text->setFont(ui::Font::named("ArialMT", 14));
    detail->setFont(ui::Font::named("ArialMT", 13));
    detail->setTextColor(ui::Color::gray());
    text->setNumberOfLines(ip.section == kInfoSection ? 0 : 1);
    // Info rows 1 and 2 are drawn in red.
    bool red = ip.section == kInfoSection && ip.row > 0;
    text->setTextColor(red ? ui::Color::red() : ui::Color::black());
    // Info rows 0 and 1 show no selection; the share row and the action rows do.
    bool inert = ip.section == kInfoSection && ip.row < 2;
    cell->setSelectionStyle(inert ? ui::TableViewCellSelectionStyle::None
                                  : ui::TableViewCellSelectionStyle::Blue);
    bool points = ip.section == kInfoSection && ip.row == 1;
    // Only the balance row is computed; others read keys such as "section1-row3".
    text->setText(points ? pointsRowText()
                         : Localized::text(StringUtil::format("section%d-row%d", ip.section, ip.row)));
    // The detail key adds "-detail", e.g. "section1-row3-detail".
    detail->setText(Localized::text(StringUtil::format("section%d-row%d-detail", ip.section, ip.row)));
    cell->setNeedsLayout();
    return cell;
}

std::shared_ptr<ui::TableViewCell> MoreViewController::offerCell(ui::TableView& table, int row) {
    // A reused cell that is not a ProductCell fails the cast, and a new one is made.
    auto cell = std::dynamic_pointer_cast<ProductCell>(table.dequeueReusableCell("cells"));
    if (!cell) cell = ProductCell::make();
    // If no ProductCell can be made, a plain empty cell with the same reuse id is returned.
    if (!cell) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cells");
    if (row >= 0 && row < static_cast<int>(resultArray.size())) cell->showOffer(resultArray[size_t(row)]);
    return cell;
}

void MoreViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.section == kOfferSection) {
        if (ip.row >= 0 && ip.row < static_cast<int>(resultArray.size()))
            openOffer(resultArray[size_t(ip.row)]);
        return;
    }
    if (ip.section == kInfoSection) {
        // Info rows 0 and 1 do nothing when tapped.
        if (ip.row == 2) shareApp();
        return;
    }
    switch (ip.row) {
    case 0:
        push(AboutViewController::create());
        break;
    case 1:
        checkForUpdate();
        break;
    case 2:
        push(AddWXViewController::create());
        break;
    case 3:
        rateApp();
        break;
    case 4:
        openFeedback();
        break;
    default:
        break;
    }
}

// ---- Rows' actions

void MoreViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Does nothing when the screen is not inside a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// From now on a successful WeChat send earns the daily share award.
void MoreViewController::shareApp() {
    services::ShareSheetService::presentShareSheet(
        self(), analyticsKey(), onlineParam("shareText"), "启动页1-5.png",
        {services::ShareToWechatTimeline, services::ShareToSina, services::ShareToQzone},
        std::static_pointer_cast<services::ShareSheetDelegate>(self()));
    services::ShareSheetService::useDefaultShareTheme();
    shareRewardArmed = true;
}

void MoreViewController::checkForUpdate() {
    auto& analytics = services::AnalyticsService::shared();
    // The version is reported both here and again in checkUpdates before prompting.
    analytics.reportAppVersion(shortVersion());
    std::weak_ptr<MoreViewController> weak = self();
    // Captured weakly, so an answer that arrives after the screen is gone is dropped.
    analytics.requestUpdateInfo([weak](const nlohmann::json& info) {
        if (auto screen = weak.lock()) screen->checkUpdates(info);
    });
}

void MoreViewController::checkUpdates(const nlohmann::json& info) {
    // A reply that is not an object has no "update" field and is treated as an available update.
    auto update = info.is_object() ? info.find("update") : info.end();
    // Only the exact string "NO" shows the toast; any other value, or none, leads to the update
    // prompt.
    if (update != info.end() && *update == "NO") {
        ui::ToastView::showToast(Localized::text("NO_Update"), ui::ToastGravity::Center);
        return;
    }
    auto& analytics = services::AnalyticsService::shared();
    analytics.reportAppVersion(shortVersion());
    analytics.promptForUpdate();
}

// The rating award waits for the return from the store, and only when the
// store's page could be opened.
void MoreViewController::rateApp() {
    PendingReward::rateAt(onlineParam("AppStoreAddress"));
}

void MoreViewController::openFeedback() {
    auto screen = services::FeedbackScreen::make();
    screen->setAppKey(analyticsKey());
    push(screen);
}

// Each tap decides the pending reward afresh: only the offer tapped last
// may earn, so a tap on an offer that cannot clears one an earlier offer
// left. The install alert promises points only when its install earns them.
void MoreViewController::openOffer(const OfferProduct& offer) {
    // Cleared first so an earlier offer's pending reward never survives this tap.
    PendingReward::set("", 0, "");
    auto probe = offer.installProbeURL();
    // If the offer's probe URL opens, the app is taken as installed: an alert only, no page and no
    // reward.
    if (probe && ui::Application::shared().canOpenURL(*probe)) {
        ui::AlertView::make("温馨提示", "你已经安装了!", {}, std::nullopt, {"确定"})->show();
        return;
    }
    // Kept because the alert's button opens it later, in alertViewClickedButtonAtIndex.
    productAdd = offer.downloadUrl;
    if (!WebAddress::isWeb(productAdd)) {
        tellPageNotOpened();
        return;
    }
    auto points = offer.awardPoints();
    if (!points) {
        openPage(productAdd); // a plain link: nothing to promise
        return;
    }
    auto opensPage = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    // With a full balance the alert still opens the page on confirm, but no reward is set.
    if (CommentSlove::isBalanceFull()) {
        ui::AlertView::make("温馨提示", Localized::text(CommentSlove::kBalanceFullText), opensPage,
                            std::nullopt, {"确定"})
            ->show();
        return;
    }
    // Set before the alert so the reward waits even if the page is opened later.
    PendingReward::set(offer.name, *points, offer.id);
    ui::AlertView::make("温馨提示", "安装完成后，再次进入应用即可获得积分奖励，若重复安装，不再提供奖励!",
                        opensPage, std::nullopt, {"确定"})
        ->show();
}

void MoreViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Button 0 is the alerts' only button; it opens the address from the last openOffer, not from
    // the alert itself.
    if (buttonIndex == 0) openPage(productAdd);
}

void MoreViewController::downLoadAppAction(ui::Control& sender) {
    // The button's tag is its offer's index; a tag outside the current list is ignored.
    int index = sender.tag();
    if (index >= 0 && index < static_cast<int>(resultArray.size()))
        openPage(resultArray[size_t(index)].downloadUrl);
}

void MoreViewController::openPage(const std::string& url) {
    if (!WebAddress::open(url)) tellPageNotOpened();
}

void MoreViewController::tellPageNotOpened() {
    ui::AlertView::make("温馨提示", Localized::text(kPageNotOpenedText), {}, std::nullopt, {"确定"})->show();
}

void MoreViewController::goBackAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Share sheet

void MoreViewController::shareDidFinish(const services::ShareResponse& response) {
    // Only the answer kinds in kShareAnswerKinds end a share; other callbacks are ignored.
    bool ends = std::find(std::begin(kShareAnswerKinds), std::end(kShareAnswerKinds), response.kind) !=
                std::end(kShareAnswerKinds);
    if (!ends || response.statusCode != 200) return;
    if (!response.data.is_object() || response.data.empty()) return;
    // The award title is "shareTime-" plus the first key of the reply's data, e.g.
    // "shareTime-<key>".
    CommentSlove::sloveScroesWithCheckAndMarksAndTitle("shareTime-" + response.data.begin().key(),
                                                       kSharePoints, "");
}

void MoreViewController::shareDidSelectPlatform(const std::string&) {
    // The status bar is hidden once a platform is picked and shown again when the sheet closes,
    // unless the closing view kind is kKeepStatusBarHiddenViewKind.
    CommentSlove::hideStatue();
}

void MoreViewController::shareViewDidClose(int viewKind) {
    if (viewKind != kKeepStatusBarHiddenViewKind) CommentSlove::showStatue();
}
