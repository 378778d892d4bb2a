#include "tests/side/MoreFixture.h"

#include "platform/core/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/components/RemoteImageView.h"
#include "tests/support/TextFit.h"
#include "tools/servers/LoopbackServer.h"

#include <fstream>
#include <sstream>

namespace {

using standins::LoopbackServer;
using standins::ScriptedReply;

const char* const kInstallMessage = "安装完成后，再次进入应用即可获得积分奖励，若重复安装，不再提供奖励!";

std::string bundleBytes(const std::string& name) {
    auto path = core::Bundle::mainBundle().pathForResource(name);
    std::ifstream in(path.value_or(""), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Offers : public MoreTest {
  protected:
    void SetUp() override {
        MoreTest::SetUp();
        ui::RemoteImageView::clearCache();
        for (int i = 1; i <= 3; ++i)
            icons.reply("/" + std::to_string(i) + ".png",
                        ScriptedReply(200, bundleBytes(std::to_string(i) + ".zip.jpg"), "image/jpeg"));
    }
    // The More screen with one offer made of the first test offer and `changes`.
    void openWithOffer(const nlohmann::json& changes) {
        auto offer = offers()["stories"][0];
        for (auto& [key, value] : changes.items()) {
            if (value.is_null())
                offer.erase(key);
            else
                offer[key] = value;
        }
        params({{"moreProduct", nlohmann::json{{"stories", {offer}}}.dump()}});
        openMore();
    }

    LoopbackServer icons;
};

TEST_F(Offers, RowsShowTheOffersWithTheirIconsAndPoints) {
    params({{"moreProduct", offers(icons.baseUrl()).dump()}});
    openMore();
    ASSERT_EQ(table().numberOfRowsInSection(2), 3);
    const char* titles[] = {"星际快跑", "开心阅读", "每日资讯"};
    const char* scores[] = {"送50积分", "送30积分", ""};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = offerCell(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "cells");
        EXPECT_EQ(cell->titleLabel->text(), titles[row]);
        EXPECT_EQ(cell->detailLabel->text(), offers()["stories"][row]["summary"].get<std::string>());
        EXPECT_EQ(cell->scroeLabel->text(), scores[row]);
        EXPECT_EQ(cell->iconImageView->url(), icons.baseUrl() + "/" + std::to_string(row + 1) + ".png");
        EXPECT_EQ(cell->iconImageView->layer().cornerRadius, 15);
        EXPECT_TRUE(cell->iconImageView->clipsToBounds());
    }
    // The icons arrive and are drawn.
    ASSERT_TRUE(core::RunLoop::main().runUntil(
        [&] {
            for (int row = 0; row < 3; ++row)
                if (!offerCell(row)->iconImageView->image()) return false;
            return true;
        },
        10));
    table().scrollToRowAtIndexPath({2, 2}, ui::TableViewScrollPosition::Bottom, false);
    screenshot("more-offers.png");
}

// The score as it is shown: the points the install would add now, and
// nothing for an offer that earns none.
TEST_F(Offers, ScoreTextShowsWhatTheInstallEarns) {
    constexpr float kFull = float(CommentSlove::kMaxBalance);
    struct Case {
        nlohmann::json changes;
        const char* text;
        float balance = 0;
        bool awarded = false; // the offer's award was given before
    };
    const Case cases[] = {
        {{{"score", 50}}, "送50积分"},
        {{{"score", "30"}}, "送30积分"},
        {{{"score", "+50"}}, "送50积分"},
        {{{"score", 12.5}}, "送12积分"},
        {{{"score", "8 points"}}, "送8积分"},
        {{{"score", 16777216}}, "送16777216积分"},
        {{{"score", 0.9}}, ""},
        {{{"score", 1e300}}, ""},
        {{{"score", 99999999}}, ""},
        {{{"score", 0}}, ""},
        {{{"score", "-3"}}, ""},
        {{{"score", "abc"}}, ""},
        {{{"score", nullptr}}, ""},
        {{{"score", true}}, ""},
        {{{"score", nlohmann::json::array({5})}}, ""},
        {{{"name", "adWallScroes"}}, ""},
        {{{"id", "star run"}}, ""},
        {{{"downloadUrl", "javascript:alert(1)"}}, ""},
        // Near the balance's top only what still fits; nothing once full or given.
        {{{"score", 16777216}}, "送16777166积分", 50},
        {{{"score", 50}}, "送50积分", kFull - 50},
        {{{"score", 50}}, "送1积分", kFull - 1},
        {{{"score", 50}}, "", kFull},
        {{{"score", 50}}, "", kFull + 1000},
        {{{"score", 50}}, "送50积分", -20},
        {{{"score", 50}}, "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changes.dump() + " at " + std::to_string(c.balance));
        defaults().setFloat("adWallScroes", c.balance);
        if (c.awarded)
            defaults().setDate("星际快跑", kStartTime - 60);
        else
            defaults().removeObjectForKey("星际快跑");
        nlohmann::json story = offers()["stories"][0];
        for (auto& [key, value] : c.changes.items())
            story[key] = value;
        EXPECT_EQ(OfferProduct::fromJson(story).scoreText(), c.text);
    }
}

// Tapped, installed and back: the award is the score the row showed, the
// alert names it, the whole score text fits its label, and the row then
// shows no score, as a second install earns nothing.
TEST_F(Offers, TheShownScoreIsWhatTheInstallAwards) {
    struct Case {
        float balance;
        nlohmann::json score;
        int shown;
    };
    const Case cases[] = {
        {0, 50, 50},
        {130.4f, "30", 30},
        {50, 16777216, 16777166},
        {float(CommentSlove::kMaxBalance - 1), 50, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score.dump() + " at " + std::to_string(c.balance));
        defaults().removeObjectForKey("星际快跑");
        defaults().setFloat("adWallScroes", c.balance);
        core::UrlOpener::shared().setInstalledSchemes({});
        openWithOffer({{"score", c.score}});
        auto cell = offerCell(0);
        ASSERT_TRUE(cell);
        const std::string shown = "送" + std::to_string(c.shown) + "积分";
        EXPECT_EQ(cell->scroeLabel->text(), shown);
        EXPECT_EQ(testsupport::cutTexts(cell), std::vector<std::string>{});

        tapRow(2, 0);
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        core::UrlOpener::shared().addInstalledScheme("starrun");
        returnToApp();
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->message(), "恭喜你获得了" + std::to_string(c.shown) + "积分!");
        EXPECT_EQ(CommentSlove::scroes(), c.balance + float(c.shown));
        dismissAlerts();
        EXPECT_EQ(offerCell(0)->scroeLabel->text(), "");
        nav->popToRootViewControllerAnimated(false);
    }
}

// At a full balance no row shows a score, a tap on an offer that would earn
// says the balance is full (and still leads to its page), and an award
// that comes due then says so instead of giving nothing without a word.
TEST_F(Offers, AFullBalanceIsToldNotHidden) {
    defaults().setFloat("adWallScroes", float(CommentSlove::kMaxBalance));
    params({{"moreProduct", offers().dump()}});
    openMore();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(offerCell(row)->scroeLabel->text(), "") << row;
    PendingReward::set("开心阅读", 30, "happyread"); // left by an earlier offer
    tapRow(2, 0);
    EXPECT_FALSE(PendingReward::isSet());
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title(), "温馨提示");
    EXPECT_EQ(lastAlert()->message(), CommentSlove::kBalanceFullText);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"https://apps.velnorit.invalid/app/starrun"});

    // Tapped while points still fitted, full by the return.
    defaults().setFloat("adWallScroes", 10);
    tapRow(2, 0);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), kInstallMessage);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    defaults().setFloat("adWallScroes", float(CommentSlove::kMaxBalance));
    core::UrlOpener::shared().addInstalledScheme("starrun");
    returnToApp();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), CommentSlove::kBalanceFullText);
    EXPECT_EQ(CommentSlove::scroes(), float(CommentSlove::kMaxBalance));
    EXPECT_FALSE(defaults().dateForKey("星际快跑")) << "the award stays to be given";
    EXPECT_FALSE(PendingReward::isSet());
}

// A user who comes back before the install is done keeps the reward: it
// waits until the app is found installed, or another offer is tapped.
TEST_F(Offers, RewardWaitsForAnInstallThatEndsAfterTheReturn) {
    params({{"moreProduct", offers().dump()}});
    openMore();
    tapRow(2, 0);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    for (int i = 0; i < 3; ++i) {
        returnToApp();
        EXPECT_EQ(pendingRewardKey, "星际快跑");
        EXPECT_EQ(pendingRewardScheme, "starrun");
        EXPECT_FALSE(lastAlert());
    }
    core::UrlOpener::shared().addInstalledScheme("starrun");
    returnToApp();
    EXPECT_EQ(CommentSlove::scroes(), 50);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), "恭喜你获得了50积分!");
    dismissAlerts();
    EXPECT_FALSE(PendingReward::isSet());

    // Another offer's tap replaces the waiting one.
    tapRow(2, 1);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    tapRow(2, 2); // earns nothing: only its page opens
    EXPECT_FALSE(lastAlert());
    EXPECT_FALSE(PendingReward::isSet());
    core::UrlOpener::shared().addInstalledScheme("happyread");
    returnToApp();
    EXPECT_EQ(CommentSlove::scroes(), 50);
    EXPECT_FALSE(lastAlert());
}

TEST_F(Offers, MissingOrBadParameterLeavesTheSectionEmpty) {
    const nlohmann::json cases[] = {nullptr,
                                    "not json",
                                    R"({"stories": 3})",
                                    R"([{"name": "a"}])",
                                    R"({"stories": [1, "two", null]})",
                                    std::string(70, '[') + std::string(70, ']')};
    for (const auto& param : cases) {
        SCOPED_TRACE(param.dump());
        params(param.is_null() ? nlohmann::json::object() : nlohmann::json{{"moreProduct", param}});
        openMore();
        EXPECT_EQ(table().numberOfRowsInSection(2), 0);
        nav->popToRootViewControllerAnimated(false);
    }
}

TEST_F(Offers, InstalledOfferSaysSoAndSetsNoReward) {
    core::UrlOpener::shared().addInstalledScheme("starrun");
    openWithOffer({});
    PendingReward::set("开心阅读", 30, "happyread"); // left by an earlier offer
    tapRow(2, 0);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "你已经安装了!");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_FALSE(PendingReward::isSet());
    alert->clickButtonAtIndex(0);
    EXPECT_TRUE(openedURLs().empty());
}

// Not installed: the pending reward waits for the return, and "确定"
// opens the download page.
TEST_F(Offers, OfferNotInstalledSetsThePendingRewardAndOpensItsPage) {
    openWithOffer({});
    tapRow(2, 0);
    EXPECT_EQ(pendingRewardKey, "星际快跑");
    EXPECT_EQ(pendingRewardPoints, 50);
    EXPECT_EQ(pendingRewardScheme, "starrun");
    EXPECT_EQ(more->productAdd, "https://apps.velnorit.invalid/app/starrun");
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), kInstallMessage);
    EXPECT_TRUE(openedURLs().empty());
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(openedURLs(), std::vector<std::string>{"https://apps.velnorit.invalid/app/starrun"});
}

// An offer whose name would overwrite another key, whose points are not a
// positive amount in range or were given already, or whose install cannot
// be proved earns nothing: no score, no promise, and its tap clears a reward
// another offer left pending; its page simply opens. A page that is not a
// web page is not opened, and the tap says so.
TEST_F(Offers, OffersThatEarnNothing) {
    struct Case {
        const char* name;
        nlohmann::json changes;
        bool pageOpens = true;
        bool awarded = false;
    };
    const Case cases[] = {
        {"balance key", {{"name", "adWallScroes"}}},
        {"recent list key", {{"name", "useArray"}}},
        {"time away key", {{"name", "outSoftware"}}},
        {"SDK key", {{"name", "adServerVideoConfig"}}},
        {"rating award", {{"name", "goodAssessTime"}}},
        {"share award", {{"name", "shareTime-WX"}}},
        {"no name", {{"name", nullptr}}},
        {"zero", {{"score", 0}}},
        {"negative", {{"score", -5}}},
        {"below one", {{"score", 0.5}}},
        {"text", {{"score", "lots"}}},
        {"too large", {{"score", 1e12}}},
        {"beyond the balance", {{"score", 16777217}}},
        {"no score", {{"score", nullptr}}},
        {"no scheme", {{"id", nullptr}}},
        {"not a scheme", {{"id", "star run"}}},
        {"scheme with a path", {{"id", "starrun:/x"}}},
        {"awarded before", {}, true, true},
        {"download by script", {{"downloadUrl", "javascript:alert(1)"}}, false},
        {"download by file", {{"downloadUrl", "file:///etc/passwd"}}, false},
        {"no download page", {{"downloadUrl", nullptr}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.awarded)
            defaults().setDate("星际快跑", kStartTime - 60);
        else
            defaults().removeObjectForKey("星际快跑");
        PendingReward::set("星际快跑", 50, "starrun"); // left by an earlier offer
        core::UrlOpener::shared().clearRequests();
        openWithOffer(c.changes);
        EXPECT_EQ(offerCell(0)->scroeLabel->text(), "");
        tapRow(2, 0);
        EXPECT_FALSE(PendingReward::isSet());
        if (c.pageOpens) {
            EXPECT_FALSE(lastAlert());
            EXPECT_EQ(openedURLs().size(), 1u);
        } else {
            ASSERT_TRUE(lastAlert());
            EXPECT_EQ(lastAlert()->message(), MoreViewController::kPageNotOpenedText);
            ASSERT_TRUE(driver.pressAlertButton("确定"));
            EXPECT_TRUE(core::UrlOpener::shared().requests().empty());
        }
        nav->popToRootViewControllerAnimated(false);
    }
}

} // namespace
