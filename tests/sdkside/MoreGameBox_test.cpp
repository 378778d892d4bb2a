/*
 * Checks the more-games box that the tools module puts up. Showing it through the SDK facade or
 * the tools call adds a transparent box the size of the window, holding a card drawn at half its
 * natural size. The card holds two labels, an OK button and a close button. The fixture helpers
 * find boxes among the window's direct subviews, convert a part's bounds to window coordinates and
 * pick out typed subviews of a view. The tests check the layout, that either button acts on touch
 * down with OK opening the account's link before the box goes, and which box a button removes when
 * two are shown.
 */
#include "TolvekSDK/TolvekSDKMoreGameView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/sdkside/SdkSideFixture.h"
#include <cstdlib>

using Box = TolvekSDKMoreGameView;

class MoreGameBoxTest : public SdkSideFixture {
  protected:
    // Only direct subviews of the window count, in the window's order, so a box nested deeper is
    // not found.
    std::vector<std::shared_ptr<Box>> boxes() {
        std::vector<std::shared_ptr<Box>> out;
        for (const auto& v : window_->subviews())
            if (auto box = std::dynamic_pointer_cast<Box>(v)) out.push_back(box);
        return out;
    }
    // Shows a box through the tools call and returns the last box in the window's order, taken as
    // the newest; null when none was added.
    std::shared_ptr<Box> showOne() {
        com_corvantis_veltrumTools::showMoreGameView();
        auto all = boxes();
        return all.empty() ? nullptr : all.back();
    }
    // A rectangle of a part as the window shows it.
    static ui::Rect onScreen(const std::shared_ptr<ui::View>& part) {
        // Converting to a null view gives window coordinates, so the expected rects below are
        // screen positions, not positions in the parent.
        return part->convertRectTo(part->bounds(), nullptr);
    }
    // Lists only direct subviews that cast to T, in subview order; labels[0] and labels[1] below
    // rely on that order.
    template <class T> static std::vector<std::shared_ptr<T>> partsOf(const std::shared_ptr<ui::View>& view) {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& v : view->subviews())
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        return out;
    }
};

TEST_F(MoreGameBoxTest, TheFacadeLaysTheCardOverTheWholeWindowAtHalfItsNaturalSize) {
    // Something beneath that must not be reachable while the box shows.
    int beneathTaps = 0;
    // A button covering the top 100 units of the window, where the later tap lands, outside the
    // card.
    auto beneath = ui::Button::withType(ui::ButtonType::Custom, {0, 0, 320, 100});
    beneath->addTarget(
        {}, "tap", [&] { ++beneathTaps; }, ui::ControlEvent::TouchUpInside);
    window_->addSubview(beneath);

    startSDK()->openMoreGameView();
    ASSERT_EQ(boxes().size(), 1u);
    auto box = boxes()[0];
    EXPECT_EQ(box->tag(), Box::kTag);
    EXPECT_EQ(box->frame(), window_->bounds());
    // The box is transparent: either it has no background color or that color's alpha is zero.
    EXPECT_FALSE(box->backgroundColor() && box->backgroundColor()->a > 0);

    auto frame = box->bkgFrame();
    ASSERT_TRUE(frame && frame->image());
    // The card keeps its natural 560 by 400 bounds, and its scaling shows it as 280 by 200.
    EXPECT_EQ(frame->bounds().size, (ui::Size{560, 400}));
    EXPECT_TRUE(frame->isUserInteractionEnabled());
    // Centred in the 320 by 568 window: x = (320 - 280) / 2 = 20 and y = (568 - 200) / 2 = 184.
    EXPECT_EQ(onScreen(frame), (ui::Rect{20, 184, 280, 200}));
    // The OK button is centred across, (320 - 120) / 2 = 100, and its bottom at 324 + 40 = 364
    // sits 20 units above the card's bottom at 384.
    EXPECT_EQ(onScreen(box->btnOK()), (ui::Rect{100, 324, 120, 40}));
    // The close button sits 5 units inside the top right corner.
    EXPECT_EQ(onScreen(box->btnClose()), (ui::Rect{300 - 2.5 - 28, 184 + 2.5, 28, 28}));
    // Both buttons are drawn by a normal-state image that is not darkened while pressed.
    for (const auto& button : {box->btnOK(), box->btnClose()}) {
        EXPECT_FALSE(button->adjustsImageWhenHighlighted());
        EXPECT_TRUE(button->imageForState(ui::ControlState::Normal));
    }

    // Texts and their sizes as seen: half the fonts' sizes.
    auto labels = partsOf<ui::Label>(frame);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text(), "找攻略");
    EXPECT_EQ(labels[0]->font(), ui::Font::named("Helvetica", 48));
    EXPECT_EQ(labels[0]->textColor(), ui::Color::rgb255(252, 125, 52));
    // A 48-point font shows 24 units high, the card's halving.
    EXPECT_EQ(onScreen(labels[0]).height(), 24);
    auto message = labels[1];
    EXPECT_EQ(message->text(), "找攻略，请关注微信公众号：Drovani");
    EXPECT_EQ(message->numberOfLines(), 0);
    EXPECT_EQ(message->textAlignment(), ui::TextAlignment::Left);
    std::string prefix = "找攻略，请关注微信公众号：";
    const auto& runs = message->attributeRuns();
    // A colour over the whole text, then one font for the prefix and a larger one for the trailing
    // name; the colour run overlaps the two font runs.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, ui::Color::rgb255(104, 140, 165));
    EXPECT_EQ(runs[0].length, message->text().size());
    EXPECT_EQ(runs[1].font, ui::Font::named("Helvetica", 36));
    EXPECT_EQ(message->text().substr(runs[1].location, runs[1].length), prefix);
    EXPECT_EQ(runs[2].font, ui::Font::named("Helvetica", 40));
    EXPECT_EQ(message->text().substr(runs[2].location, runs[2].length), "Drovani");
    // In natural card units this is 380 by 108 at (90, 146), since the card starts at (20, 184) on
    // screen.
    EXPECT_EQ(onScreen(message), (ui::Rect{65, 257, 190, 54}));
    // The caption is the last label among the OK button's own subviews.
    auto caption = partsOf<ui::Label>(box->btnOK()).back();
    EXPECT_EQ(caption->text(), "去关注");
    EXPECT_EQ(caption->font().size, 38);
    // Centred in the OK button at (100, 324, 120, 40): x offset (120 - 76) / 2 = 22 and y offset
    // (40 - 19) / 2 = 10.5; the 38-point font shows 19 high.
    EXPECT_EQ(onScreen(caption), (ui::Rect{122, 334.5, 76, 19}));

    screenshot("more_games_box.png");

    // The transparent box takes every touch outside the card.
    EXPECT_TRUE(driver_.tap(ui::Point{160, 50}));
    EXPECT_EQ(beneathTaps, 0);
    // A tap outside the card does not close the box.
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(MoreGameBoxTest, ButtonsActOnTouchDown) {
    struct Case {
        const char* name;
        bool ok;
        const char* accountUrl; // nullptr: the bundle's setting
        bool opens;
    };
    // In the third case the link has a non-web scheme: OK still closes the box but opens nothing.
    const Case cases[] = {
        {"OK opens the account's link", true, nullptr, true},
        {"close opens nothing", false, nullptr, false},
        {"a link of another scheme is not opened", true, "weixin://dl/officialaccounts", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment variable replaces the account link; unsetting it falls back to the
        // bundle's setting, which yields the https link checked below.
        if (c.accountUrl)
            setenv("VELNORIT_MOREGAMES_ACCOUNTURL", c.accountUrl, 1);
        else
            unsetenv("VELNORIT_MOREGAMES_ACCOUNTURL");
        // Cleared for each case so openedURLs() holds only this case's requests.
        core::UrlOpener::shared().clearRequests();
        // Whether the card was still up when the link went out.
        std::vector<size_t> boxesWhenOpened;
        // The handler notes how many boxes are still in the window when a link goes out, then
        // forwards to the URL opener, which records the request.
        ui::Application::shared().setURLHandlers(
            [&](const std::string& url) {
                boxesWhenOpened.push_back(boxes().size());
                return core::UrlOpener::shared().openURL(url);
            },
            nullptr);

        auto box = showOne();
        ASSERT_TRUE(box);
        auto button = c.ok ? box->btnOK() : box->btnClose();
        // Down alone acts; the touch is never lifted.
        driver_.touchDown(button);
        // Both buttons take the box out of the window on touch down.
        EXPECT_TRUE(boxes().empty());
        EXPECT_FALSE(box->superview());
        // Either the box has no subviews left or its card has been detached from it.
        EXPECT_TRUE(box->subviews().empty() || !box->bkgFrame()->superview());
        if (c.opens) {
            EXPECT_EQ(openedURLs(), std::vector<std::string>{"https://weixin.qq.com/r/Drovani"});
            // One box counted at opening: the link goes out before the box is removed.
            EXPECT_EQ(boxesWhenOpened, std::vector<size_t>{1});
        } else {
            EXPECT_TRUE(openedURLs().empty());
        }
        // Ends the touch that was never lifted and drops the URL handler before the next case.
        driver_.touchCancel();
        ui::Application::shared().setURLHandlers(nullptr, nullptr);
    }
    // Keeps the variable from reaching later tests.
    unsetenv("VELNORIT_MOREGAMES_ACCOUNTURL");
}

TEST_F(MoreGameBoxTest, EachOkOrCloseRemovesTheFirstBoxFound) {
    auto first = showOne();
    auto second = showOne();
    ASSERT_NE(first, second);
    EXPECT_EQ(boxes().size(), 2u);
    // The top card's close takes away the first card found in the window.
    driver_.touchDown(second->btnClose());
    driver_.touchCancel();
    // Closing from the second box removed the first one, which comes first in the window's
    // subviews.
    EXPECT_EQ(boxes(), std::vector<std::shared_ptr<Box>>{second});
    driver_.touchDown(second->btnOK());
    driver_.touchCancel();
    // The second box's OK then removes the only box left, itself.
    EXPECT_TRUE(boxes().empty());
    // With nothing shown, removing is harmless.
    com_corvantis_veltrumTools::removeMoreGameView();
}
