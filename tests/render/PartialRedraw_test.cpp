// Pictures drawn in parts, or from copies kept between frames, must equal
// the picture drawn whole and afresh.
#include "platform/core/Clock.h"
#include "platform/core/HttpRequest.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/UiTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using render::FrameRecord;
using render::PixelRect;
using render::Renderer;
using render::Surface;
using ui::Color;
using ui::Rect;

namespace {

// Pixels of `a` and `b` (of one size) whose channels differ by more than `tolerance`.
long differingPixels(const Surface& a, const Surface& b, int tolerance = 0) {
    // Sizes that differ return -1. No EXPECT_EQ(…, 0) or EXPECT_GT(…, 0) in this file accepts
    // that, so a size mismatch fails every check that uses this function.
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            auto p = a.pixel(x, y), q = b.pixel(x, y);
            // A pixel counts once however many of its four channels differ. Every call here uses
            // the default tolerance of 0, so a one-step change in any channel counts.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance || std::abs(p.a - q.a) > tolerance)
                ++n;
        }
    return n;
}

// A picture with detail everywhere, so that any other sampling shows.
std::shared_ptr<ui::Image> noise(int width, int height) {
    // v multiplies its argument by a fixed constant in 32-bit unsigned arithmetic and keeps the
    // top 8 bits, so neighbouring pixels get unrelated values. Each channel mixes x and y
    // differently, and alpha runs 128 to 255 with x, so blending is exercised too.
    return ui::Image::imageWithData(testimages::png(width, height, [](int x, int y) {
        auto v = [](int k) { return uint8_t((k * 2654435761u) >> 24); };
        return testimages::Px{v(x * 31 + y), v(y * 17 + x * 3), v(x ^ (y * 7)), uint8_t(128 + x % 128)};
    }));
}

TEST(ImageCopies, AScaledImageDrawnAgainFromItsCopyLooksTheSame) {
    core::ManualClock::install();
    auto root = ui::View::make({0, 0, 160, 120});
    root->setBackgroundColor(ui::Color::white());
    auto image = noise(101, 67);
    // Shrunk a little, shrunk a lot, enlarged, and stretched by parts.
    for (ui::Rect frame : {ui::Rect{3, 4, 90, 60}, ui::Rect{100, 4, 37.5, 25}, ui::Rect{2, 66, 150, 52}}) {
        // The same image object goes into views of three different sizes. A copy made for one size
        // must never be drawn at another, which the comparison below would catch.
        auto view = std::make_shared<ui::ImageView>(image);
        view->setFrame(frame);
        root->addSubview(view);
    }
    // With cap insets of 10 top and bottom and 12 left and right, the 44 x 20 frame leaves 20
    // points of stretched middle across. Down, the caps alone take all 20 points (10 + 10), so the
    // middle band gets none.
    auto stretched = std::make_shared<ui::ImageView>(image->resizableImageWithCapInsets({10, 12, 10, 12}));
    stretched->setFrame({110, 40, 44, 20});
    root->addSubview(stretched);

    Surface fresh = Renderer::renderToSurface(root);
    // The second drawing makes the copies, the third draws from them.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(differingPixels(fresh, Renderer::renderToSurface(root)), 0) << "drawing " << i + 2;
}

std::shared_ptr<ui::View> colored(const Rect& frame, Color c) {
    auto v = ui::View::make(frame);
    v->setBackgroundColor(c);
    return v;
}

// A host's frames: the picture kept, each frame drawn only where the screen
// changed since the last.
class PartialRedrawTest : public testsupport::UiTest {
  protected:
    // Draws the changes; the areas drawn.
    std::vector<PixelRect> frame() {
        // The screen is recorded as it is now. changesTo compares that record with the previous
        // frame's record and gives the pixel rectangles to draw again.
        FrameRecord now = Renderer::recordScreen();
        auto areas = last_.changesTo(now);
        // Only those areas of picture_ are redrawn. Everything outside them keeps the pixels of
        // earlier frames, and that is what the tests compare against a fresh drawing.
        Renderer::renderScreen(picture_, areas);
        // The new record replaces the old one only after drawing, so the next frame's changes are
        // measured from what was drawn.
        last_ = std::move(now);
        return areas;
    }
    // Overlapping rectangles are counted twice. The limits checked with EXPECT_LE only become
    // stricter this way, and EXPECT_GT(…, 0) is unaffected.
    long drawnPixels(const std::vector<PixelRect>& areas) {
        long n = 0;
        for (const auto& a : areas)
            n += a.area();
        return n;
    }
    // After each frame the kept picture is the whole screen drawn afresh.
    void expectLikeAWholeDrawing(const std::string& step) {
        // One partial frame is drawn, then the kept picture is compared with renderScreen's whole
        // fresh drawing. Any pixel left over from an earlier frame shows as a difference.
        frame();
        EXPECT_EQ(differingPixels(picture_, Renderer::renderScreen()), 0) << "stale pixels after " << step;
    }

    // The kept picture starts as a screen-sized surface and last_ as a default record. The first
    // frame() must therefore draw everything the test has added, which each test's first frame
    // checks.
    Surface picture_ = Renderer::screenSurface();
    FrameRecord last_;
};

TEST_F(PartialRedrawTest, AFrameDrawnWhereItChangedEqualsTheWholeScreenDrawnAfresh) {
    window->setBackgroundColor(Color::white());
    auto label = ui::View::make<ui::Label>({20, 40, 120, 30});
    label->setText("Before");
    // Set in a box too low for it: the text stands out of the box.
    auto tall = ui::View::make<ui::Label>({20, 80, 60, 10});
    tall->setNumberOfLines(0);
    tall->setText("Three lines of text set in a box too low for them");
    auto frames = ui::View::make<ui::ImageView>({160, 40, 60, 60});
    std::vector<std::shared_ptr<ui::Image>> grey;
    // Four grey images cycled over one second give a view that changes with time alone. Below,
    // this checks that only the animated area is redrawn.
    for (double g : {0.1, 0.4, 0.7, 1.0})
        grey.push_back(ui::Image::filled({4, 4}, Color::white(g)));
    frames->setAnimationImages(grey);
    frames->setAnimationDuration(1);
    frames->startAnimating();
    // A rounded box that clips a child standing out of it, with a shadow.
    auto rounded = colored({40, 140, 120, 80}, Color::blue());
    rounded->layer().cornerRadius = 16;
    rounded->layer().shadowOpacity = 0.6;
    rounded->layer().shadowRadius = 6;
    rounded->setClipsToBounds(true);
    // The red child at x 80, 80 wide, reaches x 160 and y 120, past its 120 x 80 parent by 40
    // points each way. Clipping hides that overhang until later steps grow and scroll the parent's
    // bounds.
    auto inside = colored({80, 40, 80, 80}, Color::red());
    rounded->addSubview(inside);
    // A translucent group whose child lies outside it.
    auto group = colored({200, 140, 60, 60}, Color::green());
    group->setAlpha(0.8);
    // The black child at x -30 lies partly left of its unclipped group. Fading or hiding the group
    // must therefore redraw pixels outside the group's own frame.
    auto outside = colored({-30, 70, 40, 40}, Color::black());
    group->addSubview(outside);
    auto mover = colored({20, 300, 50, 50}, Color::rgba(1, 0.5, 0));
    auto replaced = std::make_shared<ui::ImageView>(ui::Image::filled({10, 10}, Color::red()));
    replaced->setFrame({100, 300, 40, 40});
    auto field = ui::View::make<ui::TextView>({20, 360, 200, 60});
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{label, tall, frames, rounded, group, mover, replaced, field})
        window->addSubview(v);

    expectLikeAWholeDrawing("the first frame");
    // Nothing has changed since the first frame, so changesTo must give no areas at all.
    EXPECT_TRUE(frame().empty()) << "a still screen draws nothing";

    // The frame animation alone changed: only its pixels are drawn.
    advance(0.3);
    auto areas = frame();
    EXPECT_LE(drawnPixels(areas), 120 * 120) << "more than the frame animation was drawn";
    // Even a small partial redraw must match a whole fresh drawing.
    EXPECT_EQ(differingPixels(picture_, Renderer::renderScreen()), 0);

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a new text", [&] { label->setText("After, longer"); }},
        {"new text out of the box", [&] { tall->setText("Other words, as many lines"); }},
        {"a move, early", [&] { ui::View::animateWithDuration(0.3, [&] {
                                    // The move lasts 0.3 s. The next two steps advance 0.15 s
                                    // (halfway) and then 0.2 s more (0.35 s in all, past the end),
                                    // so frames are checked mid-flight and after landing.
                                    mover->setCenter({250, 420});
                                }); }},
        {"a move, halfway", [&] { advance(0.15); }},
        {"a move, ended", [&] { advance(0.2); }},
        {"a group fading", [&] { group->setAlpha(0.3); }},
        {"a clip growing",
         [&] {
             // Bounds of 200 x 120 take in the red child's overhang (up to x 160, y 120), so
             // pixels that were clipped away must now appear.
             rounded->setBounds({0, 0, 200, 120});
         }},
        {"rounder corners", [&] { rounded->layer().cornerRadius = 40; }},
        {"a shadow gone", [&] { rounded->layer().shadowOpacity = 0; }},
        {"content scrolled",
         [&] {
             // A bounds origin of (30, 10) shifts the children within the box, as scrolling does,
             // with the bounds size unchanged.
             rounded->setBounds({30, 10, 200, 120});
         }},
        {"a view brought to the front", [&] { window->bringSubviewToFront(label); }},
        {"a view sent to the back", [&] { window->sendSubviewToBack(rounded); }},
        {"an image replaced",
         [&] {
             // The new image has the same size and place and differs only in colour, so only a
             // content change can cause this redraw.
             replaced->setImage(ui::Image::filled({10, 10}, Color::blue()));
         }},
        {"a text view focused", [&] { field->becomeFirstResponder(); }},
        {"text typed", [&] { field->insertText("Hello 你好"); }},
        {"a composition", [&] { field->setMarkedText("ni", 2); }},
        {"the composition committed", [&] { field->insertText("你"); }},
        {"the caret moved", [&] { field->pressKey(ui::TextView::Key::Home); }},
        {"the focus given up", [&] { field->resignFirstResponder(); }},
        {"a view hidden", [&] { group->setHidden(true); }},
        {"a view removed", [&] { mover->removeFromSuperview(); }},
        {"the next minute", [&] { advance(60); }},
    };
    // Steps build on each other in order. Each change is drawn by one partial frame and compared
    // before the next change is made.
    for (const auto& step : steps) {
        step.change();
        expectLikeAWholeDrawing(step.name);
    }
}

// Every property a view of each kind draws, changed alone, changes the
// picture and is drawn again: a property its record leaves out would keep
// the old pixels until something else changed.
TEST_F(PartialRedrawTest, EachDrawnPropertyChangedAloneIsDrawnAgain) {
    using ui::Font;
    using ui::Image;
    window->setBackgroundColor(Color::white());
    auto label = ui::View::make<ui::Label>({10, 30, 150, 30});
    label->setText("声音 Voice");
    auto wrapped = ui::View::make<ui::Label>({10, 64, 150, 40});
    wrapped->setText("今天的声音变得特别有趣，快去分享给微信好友吧");
    // The same long text goes into a 100 x 24 box far too small for it, so shrinking to fit and
    // the minimum font size have a visible effect.
    auto shrunk = ui::View::make<ui::Label>({10, 108, 100, 24});
    shrunk->setText("今天的声音变得特别有趣，快去分享给微信好友吧");
    auto image = std::make_shared<ui::ImageView>(Image::filled({10, 10}, Color::red()));
    image->setFrame({180, 30, 60, 40});
    auto button = ui::Button::withType(ui::ButtonType::RoundedRect, {180, 80, 60, 30});
    auto slider = ui::View::make<ui::Slider>({10, 140, 200, 30});
    auto dots = colored({10, 176, 200, 20}, Color::black());
    auto pages = ui::View::make<ui::PageControl>({0, 0, 200, 20});
    pages->setNumberOfPages(3);
    dots->addSubview(pages);
    auto spinner = ui::View::make<ui::ActivityIndicatorView>({240, 140, 40, 40});
    spinner->setBackgroundColor(Color::black());
    auto web = ui::View::make<ui::WebView>({10, 204, 280, 120});
    auto field = ui::View::make<ui::TextView>({10, 332, 200, 60});
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{label, wrapped, shrunk, image, button, slider,
                                                                dots, spinner, web, field})
        window->addSubview(v);
    expectLikeAWholeDrawing("the first frame");

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"label: text colour", [&] { label->setTextColor(Color::red()); }},
        {"label: font", [&] { label->setFont(Font::system(13)); }},
        {"label: alignment", [&] { label->setTextAlignment(ui::TextAlignment::Center); }},
        {"label: highlighted colour",
         [&] {
             // A new highlighted colour alone would not show. Turning highlighting on in the same
             // step makes the change visible, as the step's check requires.
             label->setHighlightedTextColor(Color::blue());
             label->setHighlighted(true);
         }},
        {"label: disabled", [&] { label->setEnabled(false); }},
        {"label: shadow colour", [&] { label->setShadowColor(Color::green()); }},
        {"label: shadow offset",
         [&] {
             label->setShadowOffset({2, 2});
         }},
        {"label: outline",
         [&] {
             // The outline is changed in three steps (on, then its colour alone, then its width
             // alone), so each field of TextOutline must cause a redraw by itself.
             label->setTextOutline(ui::TextOutline{Color::blue(), 2});
         }},
        {"label: outline colour",
         [&] {
             label->setTextOutline(ui::TextOutline{Color::green(), 2});
         }},
        {"label: outline width",
         [&] {
             label->setTextOutline(ui::TextOutline{Color::green(), 4});
         }},
        {"label: a coloured run",
         [&] {
             // Run positions are a byte start and a byte length, as the find() offsets elsewhere
             // in this code show. 0 and 3 cover the first Chinese character, which is three UTF-8
             // bytes; 0 and 6 cover the first two.
             label->setAttributedText("声音 Voice", {{0, 3, Color::red(), {}}});
         }},
        {"label: the run's colour",
         [&] {
             label->setAttributedText("声音 Voice", {{0, 3, Color::blue(), {}}});
         }},
        {"label: the run longer",
         [&] {
             label->setAttributedText("声音 Voice", {{0, 6, Color::red(), {}}});
         }},
        {"label: the run's font",
         [&] {
             label->setAttributedText("声音 Voice", {{0, 6, Color::blue(), Font::system(22)}});
         }},
        {"label: where it is cut", [&] { wrapped->setLineBreakMode(ui::LineBreakMode::TruncateHead); }},
        {"label: lines allowed", [&] { wrapped->setNumberOfLines(2); }},
        {"label: font shrunk to fit", [&] { shrunk->setAdjustsFontSizeToFitWidth(true); }},
        {"label: the smallest font", [&] { shrunk->setMinimumFontSize(12); }},
        {"image view: content mode", [&] { image->setContentMode(ui::ContentMode::Center); }},
        {"image view: highlighted",
         [&] {
             // As with the label, the highlighted image only shows once highlighting is turned on
             // in the same step.
             image->setHighlightedImage(Image::filled({10, 10}, Color::blue()));
             image->setHighlighted(true);
         }},
        {"button: highlighted", [&] { button->setHighlighted(true); }},
        {"button: background picture",
         [&] {
             button->setBackgroundImage(Image::filled({4, 4}, Color::green()));
         }},
        {"button: not darkened", [&] { button->setAdjustsImageWhenHighlighted(false); }},
        {"slider: value", [&] { slider->setValue(0.8); }},
        {"slider: maximum", [&] { slider->setMaximumValue(2); }},
        {"slider: minimum", [&] { slider->setMinimumValue(0.5); }},
        {"slider: thumb",
         [&] {
             slider->setThumbImage(Image::filled({20, 20}, Color::red()));
         }},
        {"slider: left track",
         [&] {
             slider->setMinimumTrackImage(Image::filled({4, 6}, Color::blue()));
         }},
        {"slider: right track",
         [&] {
             slider->setMaximumTrackImage(Image::filled({4, 6}, Color::green()));
         }},
        {"page dots: pages", [&] { pages->setNumberOfPages(5); }},
        {"page dots: current page", [&] { pages->setCurrentPage(2); }},
        {"page dots: colour", [&] { pages->setPageIndicatorTintColor(Color::red()); }},
        {"page dots: current colour", [&] { pages->setCurrentPageIndicatorTintColor(Color::green()); }},
        {"page dots: one page", [&] { pages->setNumberOfPages(1); }},
        {"page dots: hidden for one page", [&] { pages->setHidesForSinglePage(true); }},
        {"spinner: started", [&] { spinner->startAnimating(); }},
        {"spinner: turned", [&] { advance(0.25); }},
        {"spinner: colour", [&] { spinner->setColor(Color::red()); }},
        {"spinner: style", [&] { spinner->setStyle(ui::ActivityIndicatorStyle::WhiteLarge); }},
        {"spinner: stopped", [&] { spinner->stopAnimating(); }},
        {"spinner: shown when stopped", [&] { spinner->setHidesWhenStopped(false); }},
        {"web view: a page asked for",
         [&] { web->loadRequest(core::HttpRequest::get("https://example.com/a")); }},
        {"web view: the page loaded", [&] { advance(0.01); }},
        {"web view: a page of its own", [&] { web->loadHTMLString("<title>关于我们</title>"); }},
        {"text view: placeholder", [&] { field->setPlaceholder("写点什么"); }},
        {"text view: text", [&] { field->setText("一\n二\n三\n四\n五"); }},
        {"text view: text colour", [&] { field->setTextColor(Color::red()); }},
        {"text view: font", [&] { field->setFont(Font::system(20)); }},
        {"text view: scrolled", [&] { field->setCaret(0); }},
    };
    // Each step is checked twice. First the change must alter a fresh drawing at all; then the
    // partial frame must equal that same fresh drawing exactly.
    Surface before = Renderer::renderScreen();
    for (const auto& step : steps) {
        step.change();
        Surface after = Renderer::renderScreen();
        EXPECT_GT(differingPixels(before, after), 0) << step.name << " changes nothing drawn";
        frame();
        EXPECT_EQ(differingPixels(picture_, after), 0) << "stale pixels after " << step.name;
        // The next step then compares against the state this step left.
        before = std::move(after);
    }
}

TEST_F(PartialRedrawTest, APictureChangedInAPartIsDrawnAgainThereOnly) {
    window->setBackgroundColor(Color::white());
    // Frames of an animation alike but for a 6 x 4 patch.
    auto before = noise(80, 60);
    // rgba() holds 4 bytes per pixel in rows of 80 pixels, so the index is (y * 80 + x) * 4 + c.
    // For example, pixel (50, 30), channel 0, is at (2400 + 50) * 4 = 9800. Only channels 0 to 2
    // are inverted; alpha stays.
    auto pixels = before->rgba();
    for (int y = 30; y < 34; ++y)
        for (int x = 50; x < 56; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(size_t(y) * 80 + size_t(x)) * 4 + size_t(c)] ^= 0xff;
    auto after = std::make_shared<ui::Image>(80, 60, pixels);
    // Once as it is, once enlarged (1.5 x) in the middle of a wider box.
    auto plain = std::make_shared<ui::ImageView>(before);
    plain->setFrame({10, 40, 80, 60});
    auto fitted = std::make_shared<ui::ImageView>(before);
    fitted->setFrame({100, 40, 200, 90});
    // Aspect fit scales 80 x 60 by min(200 / 80, 90 / 60) = 1.5 to 120 x 90. That leaves 40 points
    // of green on each side of the 200-wide box.
    fitted->setContentMode(ui::ContentMode::ScaleAspectFit);
    fitted->setBackgroundColor(Color::green());
    window->addSubview(plain);
    window->addSubview(fitted);
    // This first frame draws both views whole; later frames are measured from it.
    frame();

    // The order after, before, after checks the patch changing one way, back again, and forward
    // again.
    for (const auto& image : {after, before, after}) {
        plain->setImage(image);
        fitted->setImage(image);
        // The limit below is 480 pixels for the plain view, (10·2+4)(8·2+4) at 2 screen pixels per
        // picture pixel. Add 952 for the fitted view, (10·3+4)(8·3+4) at 1.5 x 2 = 3. The total,
        // 1432, fails any redraw of either whole picture.
        auto areas = frame();
        EXPECT_EQ(differingPixels(picture_, Renderer::renderScreen()), 0);
        // The patch and two picture pixels around it, at 2 and 3 pixels a
        // picture pixel, and two screen pixels more: not the 62400 pixels
        // of the pictures.
        EXPECT_LE(drawnPixels(areas), (10 * 2 + 4) * (8 * 2 + 4) + (10 * 3 + 4) * (8 * 3 + 4))
            << "more than the patch was drawn";
        // A frame that drew nothing would leave the old pixels, so at least one pixel must be
        // drawn.
        EXPECT_GT(drawnPixels(areas), 0);
    }
}

} // namespace
