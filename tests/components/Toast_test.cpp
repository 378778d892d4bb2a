/*
 * Checks the toast shown in the key window. It stays for its duration on the test clock, is placed
 * by gravity, and takes defaults for a bad gravity or duration. A newer toast replaces it and
 * keeps its own timer. Typed toasts show their type's image, long text wraps, worker calls show on
 * the main thread, and every toast is logged.
 */
#include "platform/core/Clock.h"
#include "platform/core/Queue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/components/ToastView.h"
#include "tests/support/UiTest.h"

#include <atomic>

using ui::ToastView;
namespace Gravity = ui::ToastGravity;

namespace {

class ToastTest : public testsupport::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The log outlives single toasts, so it is cleared to make each test count only its own
        // entries.
        ToastView::clearLog();
    }
};

TEST_F(ToastTest, StaysInTheKeyWindowForItsDurationOnTheClock) {
    auto toast = ToastView::showToast("保存成功...", Gravity::Center, 2000);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->superview(), window);
    EXPECT_EQ(toast->textLabel()->text(), "保存成功...");
    EXPECT_EQ(ToastView::current(), toast);

    core::RunLoop::main().advance(1.99);
    EXPECT_EQ(toast->superview(), window);
    // 1.99 plus 0.02 is 2.01 seconds, just past the 2000 ms duration.
    core::RunLoop::main().advance(0.02);
    EXPECT_FALSE(toast->superview());
    EXPECT_FALSE(ToastView::current());

    auto log = ToastView::log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "保存成功...");
    EXPECT_EQ(log[0].gravity, Gravity::Center);
    EXPECT_EQ(log[0].durationMs, 2000);
    // A plain toast is logged with no type.
    EXPECT_FALSE(log[0].type);
}

TEST_F(ToastTest, GravityPlacesTopAboveCentreAboveBottomInsideTheWindow) {
    double y[3];
    int gravities[3] = {Gravity::Top, Gravity::Center, Gravity::Bottom};
    for (int i = 0; i < 3; ++i) {
        auto t = ToastView::showToast("发送成功", gravities[i], 1000);
        EXPECT_TRUE(window->bounds().containsRect(t->frame()));
        EXPECT_NEAR(t->center().x, window->bounds().midX(), 0.5);
        y[i] = t->center().y;
    }
    EXPECT_LT(y[0], y[1]);
    EXPECT_NEAR(y[1], window->bounds().midY(), 0.5);
    EXPECT_LT(y[1], y[2]);
}

TEST_F(ToastTest, UnknownGravityAndDurationTakeTheDefaults) {
    // 42 is none of the gravities and 0 is no duration, so both fall back to the defaults.
    auto t = ToastView::showToast("x", 42, 0);
    EXPECT_EQ(t->gravity(), ToastView::kDefaultGravity);
    EXPECT_EQ(t->durationMs(), ToastView::kDefaultDurationMs);
}

TEST_F(ToastTest, ANewToastReplacesTheOneOnScreenAndKeepsItsOwnTime) {
    auto first = ToastView::showToast("one", Gravity::Center, 3000);
    core::RunLoop::main().advance(1.0);
    auto second = ToastView::showToast("two", Gravity::Center, 1000);
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview(), window);
    // At 2.01 seconds the second toast's 1 s has run out, although the first's 3 s would not have;
    // both toasts still count in the log.
    core::RunLoop::main().advance(1.01);
    EXPECT_FALSE(second->superview());
    EXPECT_EQ(ToastView::log().size(), 2u);
}

TEST_F(ToastTest, TypedToastShowsItsKindsImage) {
    auto face = ui::Image::filled({20, 20}, ui::Color::yellow());
    face->setName("face024.png");
    ToastView::setImageForType(ui::ToastType::Warning, face);
    auto t = ToastView::showTypedToast("NoNetwork", ui::ToastType::Warning);
    ASSERT_TRUE(t->imageView());
    EXPECT_EQ(t->imageView()->image(), face);
    EXPECT_TRUE(t->bounds().containsRect(t->imageView()->frame()));
    // The text begins to the right of the image, so the two do not overlap.
    EXPECT_GE(t->textLabel()->frame().minX(), t->imageView()->frame().maxX());
    auto log = ToastView::log();
    EXPECT_EQ(log.back().type, ui::ToastType::Warning);
    EXPECT_EQ(log.back().imageName, "face024.png");

    auto plain = ToastView::showTypedToast(" 删除成功！", 7);
    // No image was set for type 7 here, so this toast has no image view.
    EXPECT_FALSE(plain->imageView());
}

TEST_F(ToastTest, LongTextWrapsWithinTheWindow) {
    std::string text;
    // 40 copies of a five-character phrase make 200 characters, far too many for one line.
    for (int i = 0; i < 40; ++i)
        text += "很长的提示";
    auto t = ToastView::showToast(text, Gravity::Center, 1000);
    EXPECT_TRUE(window->bounds().containsRect(t->frame()));
    EXPECT_GT(t->bounds().height(), 60);
}

TEST_F(ToastTest, CallFromAWorkerShowsOnTheMainThread) {
    std::atomic<bool> returned{false};
    core::Queue::global()->async([&] {
        // Called off the main thread, showToast returns null, and the toast appears later on the
        // main thread.
        EXPECT_FALSE(ToastView::showToast("from worker", Gravity::Center, 1000));
        returned = true;
    });
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return returned && ToastView::current(); }, 30));
    EXPECT_EQ(ToastView::current()->text(), "from worker");
}

} // namespace
