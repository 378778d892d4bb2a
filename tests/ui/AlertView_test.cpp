#include "tests/support/UiTest.h"

#include "platform/ui/AlertView.h"

using namespace ui;

namespace {

class AlertLog : public AlertViewDelegate {
  public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView& a, int i) override {
        calls.push_back("clicked " + std::to_string(i) + " tag " + std::to_string(a.tag()));
    }
    void alertViewWillDismissWithButtonIndex(AlertView&, int i) override {
        calls.push_back("willDismiss " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, int i) override {
        calls.push_back("didDismiss " + std::to_string(i));
    }
};

} // namespace

using AlertViewTest = testsupport::UiTest;

TEST_F(AlertViewTest, PressedButtonReachesTheDelegateWithItsIndex) {
    auto log = std::make_shared<AlertLog>();
    auto alert = AlertView::make("温馨提示", "是否要删除！", log, "确定", {"取消"});
    alert->setTag(7);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);

    auto cover = View::make(Rect(0, 0, 320, 568)); // something already on screen
    window->addSubview(cover);
    alert->show();
    EXPECT_EQ(window->subviews().back(), alert); // above everything
    EXPECT_EQ(driver.topAlert(), alert);

    EXPECT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"clicked 1 tag 7", "willDismiss 1", "didDismiss 1"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(driver.topAlert(), nullptr);
    EXPECT_FALSE(driver.pressAlertButton(0));
}

TEST_F(AlertViewTest, ButtonsWithoutCancelAndProgrammaticDismiss) {
    auto log = std::make_shared<AlertLog>();
    auto alert = AlertView::make("提示", "m", log, std::nullopt, {"确定"});
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"})); // no click

    // An alert with no delegate still goes away when pressed.
    auto plain = AlertView::make("t", "m", {}, "OK");
    plain->show();
    EXPECT_TRUE(driver.pressAlertButton(0));
    EXPECT_FALSE(plain->isVisible());
}
