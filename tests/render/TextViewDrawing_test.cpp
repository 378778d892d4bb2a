// An editable text view as the renderer draws it: where the caret stands
// agrees with pango's layout of the text, and the picture shows the text,
// the placeholder, the composition's underline and the caret.
#include "platform/render/PangoTextMeasurer.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <algorithm>

using render::Renderer;
using render::Rgba;
using ui::TextView;

namespace {

class TextViewDrawing : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        window = ui::Window::makeFullScreen();
        window->makeKeyAndVisible();
        field = ui::View::make<TextView>({0, 0, 200, 100});
        window->addSubview(field);
    }
    static bool isCaretColour(Rgba p) { return p.b > 200 && p.r < 80 && p.g > 60 && p.g < 180; }
    static bool isDark(Rgba p) { return p.r < 100 && p.g < 100 && p.b < 100; }
    // Pixels of the view's picture that `test` accepts, within `area`
    // (points) when given.
    template <class Test> int count(const render::Surface& s, Test test, ui::Rect area = {}) {
        const double k = s.scale();
        const bool whole = area.width() <= 0;
        const int x0 = whole ? 0 : std::max(0, int(area.minX() * k)),
                  y0 = whole ? 0 : std::max(0, int(area.minY() * k));
        const int x1 = whole ? s.width() : std::min(s.width(), int(area.maxX() * k));
        const int y1 = whole ? s.height() : std::min(s.height(), int(area.maxY() * k));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(s.pixel(x, y)) ? 1 : 0;
        return n;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TextView> field;
};

TEST_F(TextViewDrawing, CaretPlacesFollowPangosLayoutBothWays) {
    render::PangoTextMeasurer pango;
    ui::TextStyle style = field->textStyle();
    const std::string text = "你好 abc 声音太小了";
    double lastX = -1;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        ui::Rect at = pango.caretRect(text, style, 400, i);
        EXPECT_GT(at.x(), lastX) << i;
        EXPECT_GT(at.height(), style.font.size * 0.9);
        lastX = at.x();
        EXPECT_EQ(pango.caretIndexAt(text, style, 400, {at.x() + 0.5, at.midY()}), i);
    }
    // Broken into lines: the end sits lower; a point below the text finds its last line.
    ui::Rect end = pango.caretRect(text, style, 60, text.size());
    EXPECT_GT(end.y(), style.font.size * 2);
    EXPECT_EQ(pango.caretIndexAt(text, style, 60, {1000, 1000}), text.size());
}

TEST_F(TextViewDrawing, PictureShowsPlaceholderTextCompositionAndCaret) {
    field->setPlaceholder("请写下您的意见");
    auto placeholder = Renderer::renderToSurface(field, 1);
    EXPECT_GT(count(placeholder, [](Rgba p) { return p.r < 235 && p.r > 120 && p.r == p.b; }), 20)
        << "grey placeholder";
    EXPECT_EQ(count(placeholder, isDark), 0);

    field->becomeFirstResponder();
    field->setText("好");
    auto typed = Renderer::renderToSurface(field, 1);
    EXPECT_GT(count(typed, isDark), 20) << "the text in black";
    ui::Rect caret = field->caretRect();
    EXPECT_TRUE(isCaretColour(typed.pixelAtPoint({caret.x(), caret.midY()})));
    field->resignFirstResponder();
    EXPECT_EQ(count(Renderer::renderToSurface(field, 1), isCaretColour), 0) << "no caret without focus";

    // The same glyphs as a composition: underlined below them, nothing else changes.
    field->setText("");
    field->setMarkedText("好", 1);
    auto composing = Renderer::renderToSurface(field, 1);
    field->setText("好");
    auto committed = Renderer::renderToSurface(field, 1);
    int top = composing.height(), differing = 0;
    for (int y = 0; y < composing.height(); ++y)
        for (int x = 0; x < composing.width(); ++x)
            if (composing.pixel(x, y).r != committed.pixel(x, y).r) top = std::min(top, y), ++differing;
    EXPECT_GT(differing, 5);
    EXPECT_GT(top, caret.midY()) << "the underline lies in the line's lower half";
}

// The end of a long text stays in sight with its caret, its start scrolled away.
TEST_F(TextViewDrawing, ScrolledTextShowsTheCaretsLine) {
    field->becomeFirstResponder();
    for (int i = 0; i < 12; ++i)
        field->insertText("第" + std::to_string(i) + "行\n");
    field->insertText("末");
    ui::Rect caret = field->caretRect();
    ASSERT_GT(field->contentOffset(), 0);
    ASSERT_LT(caret.maxY(), field->bounds().height());
    auto picture = Renderer::renderToSurface(field, 1);
    EXPECT_TRUE(isCaretColour(picture.pixelAtPoint({caret.x(), caret.midY()})));
}

// An empty line is as tall as a line of text, in the text view and in a
// label, at every scale the picture is drawn at: the text below it sits
// where it is measured to, and the caret on it is drawn where the view says.
TEST_F(TextViewDrawing, EmptyLinesAreWholeLinesAtEveryScale) {
    field->setText("第一行\n\n\n第四行");
    field->becomeFirstResponder();
    const ui::Rect end = field->caretRect();
    field->setCaret(std::string("第一行\n").size());
    const ui::Rect empty = field->caretRect();
    EXPECT_NEAR(end.y() - empty.y(), 2 * empty.height(), 0.5);

    auto label = ui::View::make<ui::Label>({0, 0, 200, 0});
    label->setText("第一行\n\n第三行");
    label->setFont(ui::Font::system(16));
    label->setNumberOfLines(0);
    label->sizeToFit();
    const double line = render::TextLayout::measure("第一行", label->textStyle(0)).height;
    EXPECT_NEAR(label->bounds().height(), 3 * line, 1);
    auto paper = ui::View::make({0, 0, 200, label->bounds().height()});
    paper->setBackgroundColor(ui::Color::white());
    paper->addSubview(label);

    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        field->setCaret(field->text().size());
        auto typed = Renderer::renderToSurface(field, scale);
        EXPECT_TRUE(isCaretColour(typed.pixelAtPoint({end.x(), end.midY()})));
        EXPECT_GT(count(typed, isDark, {0, end.y(), end.x(), end.height()}), 20) << "the fourth line";
        field->setCaret(std::string("第一行\n").size());
        auto onTheEmptyLine = Renderer::renderToSurface(field, scale);
        EXPECT_TRUE(isCaretColour(onTheEmptyLine.pixelAtPoint({empty.x(), empty.midY()})));

        // The label's third line fills its last third, as measured.
        auto set = Renderer::renderToSurface(paper, scale);
        EXPECT_GT(count(set, isDark, {0, 2 * line, 200, line}), 20);
        EXPECT_EQ(count(set, isDark, {0, line + 2, 200, line - 4}), 0) << "the empty line";
    }
}

// A placeholder is not left with one character alone on its last line: set
// where ten characters fit, eleven fall into two even lines, the first ending
// well short of the right edge.
TEST_F(TextViewDrawing, PlaceholderEndsInMoreThanOneCharacter) {
    ui::TextStyle style = field->textStyle();
    const double holdsTen = render::TextLayout::measure("今天的声音变得特别有", style).width;
    field->setFrame({0, 0, holdsTen + field->bounds().width() - field->textRect().width(), 100});
    field->setPlaceholder("今天的声音变得特别有趣");
    const ui::Rect box = field->textRect();
    const double line = style.font.size * 1.2;
    auto picture = Renderer::renderToSurface(field, 1);
    int inkOnTheRight = 0, inkOnTheSecondLine = 0;
    for (int y = int(box.y()); y < int(box.y() + 2 * line); ++y)
        for (int x = int(box.x()); x < int(box.maxX()); ++x) {
            bool ink = picture.pixel(x, y).r < 200;
            inkOnTheRight += ink && y < box.y() + line && x > box.maxX() - 3 * style.font.size;
            inkOnTheSecondLine += ink && y > box.y() + line;
        }
    EXPECT_EQ(inkOnTheRight, 0);
    EXPECT_GT(inkOnTheSecondLine, 20);
}

} // namespace
