#pragma once

#include "app/MoreViewController.h"
#include "app/ProductCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/side/SideFixture.h"

// The More screen pushed on the stack, with helpers to reach its rows.
class MoreTest : public SideTest {
  protected:
    // Three offers: one worth 50 points, one worth a numeric text, one without points.
    static nlohmann::json offers(const std::string& iconBase = "") {
        return {{"stories",
                 {{{"id", "starrun"},
                   {"name", "星际快跑"},
                   {"summary", "跑得越远，奖励越多"},
                   {"icon", iconBase.empty() ? "" : iconBase + "/1.png"},
                   {"score", 50},
                   {"downloadUrl", "https://apps.velnorit.invalid/app/starrun"}},
                  {{"id", "happyread"},
                   {"name", "开心阅读"},
                   {"summary", "每天一本好书"},
                   {"icon", iconBase.empty() ? "" : iconBase + "/2.png"},
                   {"score", "30"},
                   {"downloadUrl", "https://apps.velnorit.invalid/app/happyread"}},
                  {{"id", "dailynews"},
                   {"name", "每日资讯"},
                   {"summary", "天下大事，一手掌握"},
                   {"icon", iconBase.empty() ? "" : iconBase + "/3.png"},
                   {"downloadUrl", "https://apps.velnorit.invalid/app/dailynews"}}}}};
    }

    std::shared_ptr<MoreViewController> openMore() {
        more = open(MoreViewController::create());
        return more;
    }
    ui::TableView& table() { return *more->mainTableView; }
    // The row's cell, scrolled into view.
    std::shared_ptr<ui::TableViewCell> cellAt(int section, int row) {
        table().scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        return table().cellForRowAtIndexPath({section, row});
    }
    // Taps the row as the user does.
    void tapRow(int section, int row) {
        auto cell = cellAt(section, row);
        ASSERT_TRUE(cell) << section << "." << row;
        ASSERT_TRUE(driver.tap(cell)) << section << "." << row;
    }
    std::shared_ptr<ProductCell> offerCell(int row) {
        return std::dynamic_pointer_cast<ProductCell>(cellAt(2, row));
    }
    std::string pointsText() {
        cellAt(0, 1);
        auto label = more->pointsLabel();
        return label ? label->text() : "<no label>";
    }
    // Back in the app: what the application delegate does with a pending reward.
    void returnToApp() {
        if (PendingReward::isSet())
            CommentSlove::sloveScroesWithIsReachTimeAndMark(pendingRewardKey, pendingRewardPoints);
    }
    // Closes the award alert when one is up.
    void dismissAlerts() {
        while (auto alert = lastAlert())
            alert->clickButtonAtIndex(0);
    }

    std::shared_ptr<MoreViewController> more;
};
