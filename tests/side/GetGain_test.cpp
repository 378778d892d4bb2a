/*
 * Checks the earn-points screen: its state and coin labels are rewritten each time it appears, and
 * its table lists only the entries of allRecommondArray that are open offers. Its buttons have no
 * action yet. Both it and the More screen read the offer wall's key and password from the
 * settings, with test and log modes off.
 */
#include "tests/side/SideFixture.h"

#include "app/ADViewCell.h"
#include "app/GetGainViewController.h"
#include "app/MoreViewController.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

using GetGain = SideTest;

TEST_F(GetGain, ShowsTheStateAndNoCoinsOnEachAppearance) {
    auto screen = open(GetGainViewController::create());
    EXPECT_EQ(screen->stateLabel->text(), localized("GetCoin_StateTitle"));
    EXPECT_EQ(screen->coinLabel->text(), "0");
    // Blanking the label and then covering and uncovering the screen proves that "0" is written on
    // every appearance, not only at creation.
    screen->coinLabel->setText("");
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    nav->popViewControllerAnimated(false);
    EXPECT_EQ(screen->coinLabel->text(), "0");
    // With no offers assigned, the table is empty.
    EXPECT_EQ(screen->btnTableView->numberOfRowsInSection(0), 0);
}

// The rows are the open offers, in order, each with its own name and id:
// a closed offer between them shifts nothing.
TEST_F(GetGain, RowsAreTheOpenOffers) {
    auto screen = GetGainViewController::create();
    // Assigned before open so the first table load sees it. The entry without isOpen and the bare
    // string are dropped, while isOpen given as 1 still counts as open.
    screen->allRecommondArray = {{{"id", 11}, {"name", "签到领金币"}, {"isOpen", true}},
                                 {{"id", 12}, {"name", "已关闭的任务"}, {"isOpen", false}},
                                 {{"id", 13}, {"name", "分享得金币"}, {"isOpen", true}},
                                 {{"id", 14}, {"name", "没有开关"}},
                                 "not an offer",
                                 {{"id", "15"}, {"name", "试玩得金币"}, {"isOpen", 1}}};
    open(screen);
    auto& table = *screen->btnTableView;
    ASSERT_EQ(table.numberOfRowsInSection(0), 3);
    // The last offer's id is the text "15", so its button's tag stays 0.
    const std::pair<int, const char*> rows[] = {{11, "签到领金币"}, {13, "分享得金币"}, {0, "试玩得金币"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, row}).height(), 65);
        auto cell = std::dynamic_pointer_cast<ADViewCell>(table.cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        EXPECT_EQ(cell->titleButton->tag(), rows[row].first);
        EXPECT_EQ(cell->titleButton->currentTitle(), rows[row].second);
    }
    // The buttons do nothing yet.
    ASSERT_TRUE(driver.tapText("分享得金币"));
    // Staying on this screen with no alert up is the sign that the tap did nothing.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(lastAlert(), nullptr);
    screenshot("earn-points.png");

    ASSERT_TRUE(driver.tap(driver.viewWithAction("goBackAction:")));
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

// Both screens answer the offer wall's key and password from the settings.
TEST_F(GetGain, OfferWallKeysComeFromTheSettings) {
    auto key = core::Settings::getString("offerWall.appKey");
    auto password = core::Settings::getString("offerWall.scorePasswordKey");
    // Only the lengths are checked, never the values themselves.
    ASSERT_TRUE(key && password);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(password->size(), 4u);
    EXPECT_EQ(GetGainViewController::adWallApplicationKey(), *key);
    EXPECT_EQ(MoreViewController::adWallApplicationKey(), *key);
    EXPECT_EQ(GetGainViewController::adWallScorePasswordKey(), *password);
    EXPECT_EQ(MoreViewController::adWallScorePasswordKey(), *password);
    EXPECT_FALSE(GetGainViewController::adWallTestMode() || GetGainViewController::adWallLogMode());
    EXPECT_FALSE(MoreViewController::adWallTestMode() || MoreViewController::adWallLogMode());
}

} // namespace
