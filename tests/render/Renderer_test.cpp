/*
 * Builds small view trees, draws them to surfaces and checks chosen pixels or pixel counts against
 * positions worked out from frames, transforms, content modes and text layout. EXPECT_PIXEL takes
 * points and reads through pixelAtPoint, and the counting helpers turn point rectangles into pixel
 * bounds with the surface scale. RendererTest installs a manual clock and gives every test a white
 * 100-point root drawn with renderToSurface. ScreenTest resets the application and screen and
 * draws the whole screen with its windows and status bar through renderScreen.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

using render::Renderer;
using render::Rgba;
using ui::Color;
using ui::Rect;
using ui::View;

namespace {

const Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// Each channel may be off by up to the tolerance, 3 by default, so a blended value of 127 still
// matches 128.
bool near(Rgba a, Rgba b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string str(Rgba p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// Reads the pixel at a point and prints the colour found on failure. The do/while(0) makes the
// macro a single statement, even after an if.
#define EXPECT_PIXEL(surface, x, y, expected)                                                                \
    do {                                                                                                     \
        Rgba got_ = (surface).pixelAtPoint({x, y});                                                          \
        EXPECT_TRUE(near(got_, expected)) << "at (" << (x) << "," << (y) << ") got " << str(got_);           \
    } while (0)

std::shared_ptr<View> colored(const Rect& frame, Color c) {
    auto v = View::make(frame);
    v->setBackgroundColor(c);
    return v;
}

// An image of four coloured quadrants: red, green / blue, white.
std::shared_ptr<ui::Image> quadrants(int side, double scale = 1) {
    // Quadrant edges fall at side / 2 pixels. With scale 2 the image measures side / 2 points, so
    // quadrants(40, 2) is 20 x 20 points of 10-point quadrants.
    return ui::Image::imageWithData(
        testimages::png(
            side, side,
            [side](int x, int y) {
                bool right = x >= side / 2, bottom = y >= side / 2;
                if (!bottom) return right ? testimages::Px{0, 255, 0, 255} : testimages::Px{255, 0, 0, 255};
                return right ? testimages::Px{255, 255, 255, 255} : testimages::Px{0, 0, 255, 255};
            }),
        scale);
}

class RendererTest : public ::testing::Test {
  protected:
    // Each test gets a fresh white 100 x 100 root. The manual clock lets the animation test move
    // time in exact steps.
    void SetUp() override {
        core::ManualClock::install();
        root = colored({0, 0, 100, 100}, Color::white());
    }
    std::shared_ptr<View> root;
};

TEST_F(RendererTest, FillsABackgroundAtItsFrameAtScreenScale) {
    root->addSubview(colored({10, 20, 30, 40}, Color::red()));
    auto s = Renderer::renderToSurface(root);
    // The 100-point root becomes 200 pixels square, so the scale is 2. Probes 0.2 points inside
    // and outside each edge of the red 10..40 x 20..60 area check it neither grows nor shrinks.
    EXPECT_EQ(s.width(), 200);
    EXPECT_EQ(s.height(), 200);
    EXPECT_PIXEL(s, 10.2, 20.2, kRed);
    EXPECT_PIXEL(s, 39.8, 59.8, kRed);
    EXPECT_PIXEL(s, 9.8, 30, kWhite);
    EXPECT_PIXEL(s, 40.2, 30, kWhite);
    EXPECT_PIXEL(s, 20, 60.2, kWhite);
}

TEST_F(RendererTest, RoundedParentClipsItsChildOnlyWhenAskedTo) {
    auto parent = colored({0, 0, 100, 100}, Color::white());
    parent->layer().cornerRadius = 30;
    parent->addSubview(colored({0, 0, 100, 100}, Color::red()));
    root->addSubview(parent);

    auto unclipped = Renderer::renderToSurface(root);
    // Point (2, 2) is about 39.6 points from the corner circle's centre (30, 30), outside its
    // radius of 30. It is red here only because nothing clips the child.
    EXPECT_PIXEL(unclipped, 2, 2, kRed);

    parent->setClipsToBounds(true);
    auto clipped = Renderer::renderToSurface(root);
    EXPECT_PIXEL(clipped, 2, 2, kWhite); // root shows through the cut corner
    EXPECT_PIXEL(clipped, 97, 97, kWhite);
    EXPECT_PIXEL(clipped, 50, 50, kRed);
    EXPECT_PIXEL(clipped, 50, 1, kRed); // the middle of an edge is not cut
}

TEST_F(RendererTest, AlphaBlendsAndAppliesToTheGroup) {
    root->addSubview(colored({0, 0, 50, 50}, Color::blue().withAlpha(0.5)));
    // Two opaque overlapping children in a half-transparent parent: the
    // overlap looks like the rest, not darker.
    auto group = View::make({50, 50, 50, 50});
    group->setAlpha(0.5);
    group->addSubview(colored({0, 0, 40, 40}, Color::blue()));
    group->addSubview(colored({10, 10, 40, 40}, Color::blue()));
    root->addSubview(group);

    auto s = Renderer::renderToSurface(root);
    Rgba half{127, 127, 255, 255};
    EXPECT_PIXEL(s, 25, 25, half);
    EXPECT_PIXEL(s, 55, 55, half);
    // Fading the group as one picture leaves the overlap at half blue. Fading each child on its
    // own would leave 255 × 0.25 ≈ 64 of white in the overlap instead of about 127.
    EXPECT_PIXEL(s, 75, 75, half); // overlap
    EXPECT_PIXEL(s, 95, 95, half);
}

TEST_F(RendererTest, SkipsHiddenAndTransparentViews) {
    auto hidden = colored({0, 0, 50, 50}, Color::red());
    hidden->setHidden(true);
    auto invisible = colored({50, 50, 50, 50}, Color::red());
    // Alpha 0 must leave the background untouched, just as hidden does.
    invisible->setAlpha(0);
    root->addSubview(hidden);
    root->addSubview(invisible);
    auto s = Renderer::renderToSurface(root);
    EXPECT_PIXEL(s, 25, 25, kWhite);
    EXPECT_PIXEL(s, 75, 75, kWhite);
}

TEST_F(RendererTest, TransformsScaleAndRotateAboutTheCenter) {
    auto scaled = colored({0, 0, 40, 40}, Color::red());
    scaled->setTransform(ui::AffineTransform::scale(0.5, 0.5)); // now 10..30
    auto rotated = colored({50, 70, 40, 10}, Color::blue());    // centre (70, 75)
    rotated->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    root->addSubview(scaled);
    root->addSubview(rotated);

    auto s = Renderer::renderToSurface(root);
    EXPECT_PIXEL(s, 5, 5, kWhite);
    EXPECT_PIXEL(s, 12, 12, kRed);
    EXPECT_PIXEL(s, 32, 20, kWhite);
    // A quarter turn about (70, 75) makes the 40 x 10 bar span x 65..75 and y 55..95. So (70, 58)
    // is inside it, and (55, 75), once inside the unrotated bar, is not.
    EXPECT_PIXEL(s, 70, 58, kBlue);  // stands upright now
    EXPECT_PIXEL(s, 55, 75, kWhite); // where the unrotated ends were
}

TEST_F(RendererTest, BordersSitInsideTheEdge) {
    auto v = colored({10, 10, 50, 50}, Color::white());
    v->layer().borderWidth = 4;
    v->layer().borderColor = Color::blue();
    root->addSubview(v);
    auto s = Renderer::renderToSurface(root);
    // The frame spans 10..60 and a 4-point border inside it covers 10..14 and 56..60. So 11 and
    // 58.5 are blue, the centre stays white, and 8, just outside, is untouched.
    EXPECT_PIXEL(s, 11, 30, kBlue);
    EXPECT_PIXEL(s, 58.5, 30, kBlue);
    EXPECT_PIXEL(s, 30, 30, kWhite);
    EXPECT_PIXEL(s, 8, 30, kWhite);
}

TEST_F(RendererTest, ShadowDarkensBesideTheView) {
    auto v = colored({20, 20, 40, 40}, Color::white());
    v->layer().shadowOpacity = 0.8;
    v->layer().shadowOffset = {0, 6};
    v->layer().shadowRadius = 2;
    root->addSubview(v);
    auto s = Renderer::renderToSurface(root);
    // The shadow is moved 6 points down from the view's bottom edge at 60, so y 63 lies in shadow.
    // The view itself covers the shadow at y 40, and y 90 is beyond the blur.
    Rgba below = s.pixelAtPoint({40, 63});
    EXPECT_LT(below.r, 200) << str(below);
    EXPECT_PIXEL(s, 40, 40, kWhite);
    EXPECT_PIXEL(s, 40, 90, kWhite);
}

TEST_F(RendererTest, DrawsTheOnScreenPositionWhileAnimating) {
    auto v = colored({0, 0, 20, 20}, Color::red());
    root->addSubview(v);
    View::animateWithDuration(1.0, 0, ui::AnimationOption::CurveLinear, [&] { v->setCenter({70, 10}); });
    // The animation is linear over 1 s from centre x 10 to 70, so at 0.5 s the centre is at 40.
    // After 1.1 s in all, the view spans 60..80 and x 75 is red.
    core::RunLoop::main().advance(0.5);
    auto s = Renderer::renderToSurface(root);
    EXPECT_PIXEL(s, 40, 10, kRed); // halfway: centre at x = 40
    EXPECT_PIXEL(s, 75, 10, kWhite);
    core::RunLoop::main().advance(0.6);
    auto done = Renderer::renderToSurface(root);
    EXPECT_PIXEL(done, 75, 10, kRed);
}

TEST_F(RendererTest, DrawsImagesIntoTheirFramePerContentMode) {
    struct Case {
        ui::ContentMode mode;
        ui::Point redAt, whiteAt, backgroundAt;
    } cases[] = {
        // 40x40 view at (10, 10); the image is 20x20 points.
        {ui::ContentMode::ScaleToFill, {12, 12}, {48, 48}, {5, 5}},
        {ui::ContentMode::Center, {21, 21}, {39, 39}, {15, 15}},
        {ui::ContentMode::TopLeft, {11, 11}, {29, 29}, {45, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // The parent is black and the image view has no background set, so any point outside the
        // drawn image reads black. ScaleToFill spans 10..50, Center 20..40 and TopLeft 10..30.
        auto r = colored({0, 0, 100, 100}, Color::black());
        auto iv = View::make<ui::ImageView>({10, 10, 40, 40});
        iv->setImage(quadrants(40, 2));
        iv->setContentMode(c.mode);
        r->addSubview(iv);
        auto s = Renderer::renderToSurface(r);
        EXPECT_PIXEL(s, c.redAt.x, c.redAt.y, kRed);
        EXPECT_PIXEL(s, c.whiteAt.x, c.whiteAt.y, kWhite);
        EXPECT_PIXEL(s, c.backgroundAt.x, c.backgroundAt.y, (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(RendererTest, AspectFitLeavesBarsAndAspectFillOverflowsUnlessClipped) {
    auto wide = ui::Image::imageWithData(testimages::solidPng(40, 20, {255, 0, 0, 255}));
    auto fit = View::make<ui::ImageView>({0, 0, 40, 40});
    fit->setImage(wide);
    fit->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto fill = View::make<ui::ImageView>({50, 50, 20, 20});
    fill->setImage(wide);
    fill->setContentMode(ui::ContentMode::ScaleAspectFill);
    root->addSubview(fit);
    root->addSubview(fill);

    auto s = Renderer::renderToSurface(root);
    // The 40 x 20 image fits the 40 x 40 view at scale 1, so it is centred at y 10..30 with white
    // bars above and below. Aspect fill in the 20 x 20 view needs scale max(0.5, 1) = 1, so it
    // spans x 40..80 around the 50..70 frame.
    EXPECT_PIXEL(s, 20, 5, kWhite); // bar above
    EXPECT_PIXEL(s, 20, 20, kRed);
    EXPECT_PIXEL(s, 45, 60, kRed); // spills left of the frame
    fill->setClipsToBounds(true);
    auto clipped = Renderer::renderToSurface(root);
    EXPECT_PIXEL(clipped, 45, 60, kWhite);
    EXPECT_PIXEL(clipped, 60, 60, kRed);
}

TEST_F(RendererTest, ResizableImageKeepsItsCaps) {
    // 30x10: red 10-point caps at both ends, blue in the middle.
    auto image = ui::Image::imageWithData(testimages::png(30, 10, [](int x, int) {
        return x < 10 || x >= 20 ? testimages::Px{255, 0, 0, 255} : testimages::Px{0, 0, 255, 255};
    }));
    auto iv = View::make<ui::ImageView>({0, 0, 90, 10});
    iv->setImage(image->resizableImageWithCapInsets({0, 10, 0, 10}));
    root->addSubview(iv);
    auto s = Renderer::renderToSurface(root);
    // Stretching only the middle gives red 0..10, blue 10..80 and red 80..90. Scaling the whole
    // image to 90 would make red reach 30, so x 15 tells the two apart.
    EXPECT_PIXEL(s, 5, 5, kRed);
    EXPECT_PIXEL(s, 15, 5, kBlue); // stretched middle, not a scaled cap
    EXPECT_PIXEL(s, 75, 5, kBlue);
    EXPECT_PIXEL(s, 85, 5, kRed);
}

int darkPixels(const render::Surface& s, const Rect& r) {
    int count = 0;
    // Bounds are truncated after scaling. At scale 2, {10, 40, 80, 24} covers pixel columns
    // 20..179 and rows 80..127, and a pixel is dark when all three channels are below 100.
    for (int y = int(r.minY() * s.scale()); y < int(r.maxY() * s.scale()); ++y) {
        for (int x = int(r.minX() * s.scale()); x < int(r.maxX() * s.scale()); ++x) {
            Rgba p = s.pixel(x, y);
            if (p.r < 100 && p.g < 100 && p.b < 100) ++count;
        }
    }
    return count;
}

// Pixels of a strong colour (an emoji's), neither grey nor white.
int colouredPixels(const render::Surface& s, const Rect& r) {
    int count = 0;
    for (int y = int(r.minY() * s.scale()); y < int(r.maxY() * s.scale()); ++y) {
        for (int x = int(r.minX() * s.scale()); x < int(r.maxX() * s.scale()); ++x) {
            Rgba p = s.pixel(x, y);
            // A spread of more than 80 between the largest and smallest channel leaves out white,
            // black and greys.
            if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 80) ++count;
        }
    }
    return count;
}

// Pixels anything was drawn on: not white.
int inkedPixels(const render::Surface& s, const Rect& r) {
    int count = 0;
    for (int y = int(r.minY() * s.scale()); y < int(r.maxY() * s.scale()); ++y) {
        for (int x = int(r.minX() * s.scale()); x < int(r.maxX() * s.scale()); ++x) {
            Rgba p = s.pixel(x, y);
            // Any channel below 200 counts, so coloured as well as dark ink is found.
            if (std::min({p.r, p.g, p.b}) < 200) ++count;
        }
    }
    return count;
}

TEST_F(RendererTest, ChineseLabelLeavesDarkPixelsInsideItsFrameOnly) {
    auto label = View::make<ui::Label>({10, 40, 80, 24});
    label->setText("正在转换");
    label->setFont(ui::Font::system(17));
    root->addSubview(label);
    auto s = Renderer::renderToSurface(root);
    EXPECT_GT(darkPixels(s, {10, 40, 80, 24}), 150);
    // The label spans y 40..64, so these empty bands leave a 2-point margin above and below.
    EXPECT_EQ(darkPixels(s, {0, 0, 100, 38}), 0);
    EXPECT_EQ(darkPixels(s, {0, 66, 100, 34}), 0);

    // Centred text has ink on both halves; the default left alignment does not reach the right edge.
    label->setText("中");
    label->setTextAlignment(ui::TextAlignment::Center);
    auto centred = Renderer::renderToSurface(root);
    // Centred in the label's 10..90, one character sits around x 50. The band 10..40 must stay
    // empty and 40..60 must hold ink.
    EXPECT_EQ(darkPixels(centred, {10, 40, 30, 24}), 0);
    EXPECT_GT(darkPixels(centred, {40, 40, 20, 24}), 20);
}

// Emoji sequences are drawn as one coloured picture each, as wide as a
// single emoji, from the colour emoji font that scripts/install-deps puts
// in (without it they fall back to a box per code point).
TEST_F(RendererTest, EmojiSequencesAreDrawnAsOneColouredPicture) {
    ui::TextStyle style;
    style.font = ui::Font::system(17);
    // Every sequence below must measure within 2 points of this single emoji's width.
    const double one = render::TextLayout::measure("\U0001F600", style).width;
    const struct {
        const char* name;
        std::string text;
        bool coloured = true; // else mostly grey
    } cases[] = {
        {"an emoji", "\U0001F600"},
        {"a flag", "\U0001F1E8\U0001F1F3"},
        {"a skin tone", "\U0001F44D\U0001F3FD"},
        {"a joined sequence", "\U0001F468\u200D\U0001F469\u200D\U0001F467", false},
        {"a keycap", "1\uFE0F\u20E3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(render::TextLayout::measure(c.text, style).width, one, 2);
        auto label = View::make<ui::Label>({10, 10, 80, 30});
        label->setText(c.text);
        label->setFont(style.font);
        root->addSubview(label);
        // Only cases marked coloured are checked for colour. The joined sequence and the keycap
        // are checked for width alone.
        if (c.coloured) {
            EXPECT_GT(colouredPixels(Renderer::renderToSurface(root), {10, 10, 80, 30}), 100)
                << "no colour emoji font? scripts/install-deps installs fonts-noto-color-emoji";
        }
        // Removing the label lets the next case draw on an empty root.
        label->removeFromSuperview();
    }
}

// A text taller than its label shows only the lines that fit, the last one
// ending in "…", one paragraph or several: nothing above or below the label,
// and the cut never splits a character, a flag or an emoji sequence.
TEST_F(RendererTest, TextTallerThanItsLabelShowsOnlyTheLinesThatFit) {
    auto repeated = [](const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    const struct {
        std::string text;
        size_t unit; // bytes of each character the reader sees
    } cases[] = {
        {repeated("正在转换声音", 8), 3},
        {"第一行\n第二行\n第三行\n第四行\n第五行", 3},
        {repeated("\U0001F1E8\U0001F1F3", 24), 8},
        {repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 24), 18},
        {repeated("1\uFE0F\u20E3", 24), 7}, // keycaps: a digit, its emoji form, the keycap
    };
    for (const auto& [text, unit] : cases) {
        SCOPED_TRACE(text);
        auto label = View::make<ui::Label>({10, 40, 80, 40});
        label->setText(text);
        label->setFont(ui::Font::system(14));
        label->setNumberOfLines(0);
        root->addSubview(label);
        auto s = Renderer::renderToSurface(root);
        EXPECT_GT(inkedPixels(s, {10, 40, 80, 40}), 150);
        EXPECT_EQ(darkPixels(s, {0, 0, 100, 39}), 0);
        // The label spans y 40..80, so these bands leave one point above and below.
        EXPECT_EQ(darkPixels(s, {0, 81, 100, 19}), 0);

        const auto whole = render::TextLayout::lines(text, label->textStyle(80), 80);
        // The extra argument 40 limits the height. The assertion after it requires exactly two
        // lines at that height and the full first line.
        const auto shown = render::TextLayout::lines(text, label->textStyle(80), 80, 40);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown.front(), whole.front());
        const std::string ellipsis = "…";
        ASSERT_TRUE(shown.back().ends_with(ellipsis)) << shown.back();
        // The lines keep whole characters from the text's start.
        std::string kept = shown.front() + shown.back().substr(0, shown.back().size() - ellipsis.size());
        std::string start = text;
        // Newlines are removed because kept joins the lines with none between them.
        start.erase(std::remove(start.begin(), start.end(), '\n'), start.end());
        EXPECT_TRUE(start.starts_with(kept)) << kept;
        // A multiple of unit means no character was split. For example, the joined sequence is
        // three 4-byte emoji and two 3-byte joiners, 18 bytes, so a kept length not divisible by
        // 18 splits one.
        EXPECT_EQ(kept.size() % unit, 0u) << "cut inside a character: " << kept;
        label->removeFromSuperview();
    }
}

// Text from outside with a NUL or bytes that are no UTF-8 character is drawn
// whole, each such character or byte as U+FFFD; a coloured run after one
// keeps its characters.
TEST_F(RendererTest, ANulOrABrokenByteShowsAsAReplacementCharacterAndCutsNothing) {
    auto wide = colored({0, 0, 240, 30}, Color::white());
    // The label is added, drawn and removed on each call, so every drawing starts from the same
    // tree.
    auto drawn = [&](const std::string& text, std::vector<ui::TextAttributeRun> runs) {
        auto label = View::make<ui::Label>({4, 3, 232, 24});
        label->setAttributedText(text, std::move(runs));
        label->setFont(ui::Font::system(14));
        wide->addSubview(label);
        auto s = Renderer::renderToSurface(wide);
        label->removeFromSuperview();
        return s;
    };
    const struct {
        std::string text, shown;
    } cases[] = {
        {std::string("前\0后\0end", 11), "前\uFFFD后\uFFFDend"},
        {"前\xff后\x80"
         "end",
         "前\uFFFD后\uFFFDend"},
        // A character cut short, a surrogate: each byte.
        {"前\xe5\xa3后\xed\xa0\x80"
         "end",
         "前\uFFFD\uFFFD后\uFFFD\uFFFD\uFFFDend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The run starts at each text's own byte offset of "end", so it covers the same three
        // letters though the broken text and its replacement differ in length.
        auto expected = drawn(c.shown, {{c.shown.find("end"), 3, Color::red(), {}}});
        EXPECT_GT(colouredPixels(expected, {4, 3, 232, 24}), 20) << "the run is drawn";
        auto s = drawn(c.text, {{c.text.find("end"), 3, Color::red(), {}}});
        int differing = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                differing += s.pixel(x, y) == expected.pixel(x, y) ? 0 : 1;
        // Pixels must match exactly, with no tolerance, so a replacement of another width or a run
        // shifted by one byte fails.
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(RendererTest, ButtonShowsItsBackgroundImageAndTitle) {
    auto button = ui::Button::withType(ui::ButtonType::Custom, {10, 10, 80, 40});
    button->setBackgroundImage(ui::Image::filled({10, 10}, Color::blue()));
    button->setTitle("发送");
    button->setTitleColor(Color::white());
    root->addSubview(button);
    auto s = Renderer::renderToSurface(root);
    EXPECT_PIXEL(s, 12, 12, kBlue);
    EXPECT_PIXEL(s, 88, 48, kBlue);
    // Pixel row 60 is the button's middle at y 30 points, and columns 40..119 span points 20..60.
    // A near-white pixel there shows the title is drawn.
    int whiteInside = 0;
    for (int x = 40; x < 120; ++x)
        whiteInside += near(s.pixel(x, 60), kWhite, 40);
    EXPECT_GT(whiteInside, 0); // the title crosses the middle row

    button->setHighlighted(true);
    auto pressed = Renderer::renderToSurface(root);
    // The blue channel of the background must drop below 220 once pressed.
    EXPECT_LT(pressed.pixelAtPoint({12, 12}).b, 220); // darkened while pressed
}

TEST_F(RendererTest, SliderThumbFollowsTheValueAndPageDotsTheCurrentPage) {
    root->setBackgroundColor(Color::black());
    auto slider = View::make<ui::Slider>({0, 0, 100, 30});
    slider->setValue(1);
    auto dots = View::make<ui::PageControl>({0, 60, 100, 20});
    dots->setNumberOfPages(3);
    dots->setCurrentPage(2);
    root->addSubview(slider);
    root->addSubview(dots);

    auto s = Renderer::renderToSurface(root);
    // Value 1 on the default range puts the thumb at the right end, and the track left of it is
    // tinted blue. The probes put the first dot at x 34 and the current third dot at 66, with 42
    // between dots.
    EXPECT_PIXEL(s, 86, 15, kWhite); // thumb at the right end
    EXPECT_PIXEL(s, 14, 15, (Rgba{0, 122, 255, 255}));
    EXPECT_PIXEL(s, 66, 70, kWhite);               // third dot, current
    EXPECT_LT(s.pixelAtPoint({34, 70}).r, 200);    // first dot dimmed
    EXPECT_PIXEL(s, 42, 70, (Rgba{0, 0, 0, 255})); // between dots
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        // Application and screen are reset before each test, so the status bar and windows start
        // from the reset state, not from one an earlier test left.
        ui::Application::reset();
        ui::Screen::main().reset();
    }
    testsupport::TempHome home;
};

TEST_F(ScreenTest, ScreenshotDrawsWindowsBackToFrontWithTheStatusBar) {
    auto window = ui::Window::makeFullScreen();
    window->setBackgroundColor(Color::white());
    window->addSubview(colored({0, 100, 320, 100}, Color::red()));
    window->makeKeyAndVisible();
    auto overlay = ui::Window::make({0, 150, 320, 100});
    overlay->setBackgroundColor(Color::blue());
    overlay->setWindowLevel(1);
    overlay->makeKeyAndVisible();

    auto s = Renderer::renderScreen();
    // The screen is 320 x 568 points at scale 2, hence 640 x 1136 pixels.
    EXPECT_EQ(s.width(), 640);
    EXPECT_EQ(s.height(), 1136);
    EXPECT_PIXEL(s, 10, 120, kRed);
    // The overlay window, at level 1, covers y 150..250 and is drawn over the red band at
    // 100..200.
    EXPECT_PIXEL(s, 10, 180, kBlue);
    EXPECT_PIXEL(s, 10, 300, kWhite);
    EXPECT_GT(darkPixels(s, {0, 0, 320, 20}), 20); // time and battery

    ui::Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(darkPixels(Renderer::renderScreen(), {0, 0, 320, 20}), 0);

    // After the hook is installed, Application::screenshot writes the drawing to a file. Reading
    // it back, pixel (20, 240), which is point (10, 120), must be the red band.
    Renderer::installScreenshotHook();
    auto path = home.path() / "shot.png";
    ASSERT_TRUE(ui::Application::shared().screenshot(path.string()));
    auto back = ui::Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 640);
    EXPECT_EQ(back->pixelAt(20, 240), (Color{1, 0, 0, 1}));
}

} // namespace
