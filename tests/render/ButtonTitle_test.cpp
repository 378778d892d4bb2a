/*
 * Checks that button titles get a label wide enough to set the title on one line, centred where
 * the button lays it out. This is tested in a two-button alert, on lone system buttons, and on a
 * custom button beside an image. setWidth gives the width TextLayout measures for the label's text
 * in textStyle(0). expectWholeTitle compares the label frame with that width and checks its middle
 * against the expected centre.
 */
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiTest.h"

#include <cstdlib>

using render::TextLayout;

namespace {

// Width the renderer needs to set the label's text on one line.
double setWidth(const ui::Label& label) {
    return TextLayout::measure(label.text(), label.textStyle(0)).width;
}

// The title fits its label and stays centred where it was laid out.
void expectWholeTitle(const ui::Button& button, double centreX) {
    auto label = button.titleLabel();
    SCOPED_TRACE("title \"" + label->text() + "\"");
    EXPECT_GE(label->frame().width(), setWidth(*label));
    // Half a point covers rounding of the frame to whole points.
    EXPECT_NEAR(label->frame().midX(), centreX, 0.5);
}

class ButtonTitleTest : public testsupport::UiTest {
  protected:
    testsupport::TempHome home;
};

TEST_F(ButtonTitleTest, TwoButtonAlertDrawsBothTitlesWhole) {
    // The alert has one button titled Close and one titled Go; both are found among the alert
    // box's subviews.
    auto alert = ui::AlertView::make("提示", "Open the page?", {}, "Close", {"Go"});
    alert->show();
    int buttons = 0;
    for (auto& view : alert->box()->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(view);
        if (!button) continue;
        ++buttons;
        // Each title should be centred on the middle of its own button.
        expectWholeTitle(*button, button->bounds().midX());
    }
    EXPECT_EQ(buttons, 2);

    // The screenshot goes to a folder under the temporary home; the test checks only that the PNG
    // was written.
    auto file = testsupport::screenshotFolder(home.path()) / "alert-close-go.png";
    EXPECT_TRUE(render::Renderer::screenshotToPng(file));
}

TEST_F(ButtonTitleTest, ShortAndWideTitlesFitTheirButtons) {
    for (const char* title : {"Go", "OK", "WWW", "Mm", "确定"}) {
        // A 135-point-wide button, so a centred title sits at 135 / 2 = 67.5.
        auto button = ui::Button::withType(ui::ButtonType::System, {0, 0, 135, 44});
        button->setTitle(std::string(title));
        expectWholeTitle(*button, 67.5);
    }
}

TEST_F(ButtonTitleTest, TitleBesideAnImageKeepsClearOfIt) {
    // With a 20 × 20 image on a 135-point button, the title must start at or right of the image's
    // right edge, end inside the button, and still be wide enough for its text.
    auto button = ui::Button::withType(ui::ButtonType::Custom, {0, 0, 135, 44});
    button->setImage(ui::Image::filled({20, 20}, ui::Color::red()));
    button->setTitle(std::string("Go"));
    auto image = button->imageView()->frame(), title = button->titleLabel()->frame();
    EXPECT_GE(title.x(), image.maxX());
    EXPECT_LE(title.maxX(), 135);
    EXPECT_GE(title.width(), setWidth(*button->titleLabel()));
}

} // namespace
