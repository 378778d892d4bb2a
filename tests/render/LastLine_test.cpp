#include "platform/render/LineBalancer.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using render::TextLayout;

namespace {

ui::TextStyle wrapping(double size = 14, ui::TextAlignment alignment = ui::TextAlignment::Left) {
    ui::TextStyle style;
    style.font = ui::Font::system(size);
    style.numberOfLines = 0;
    style.lineBreak = ui::LineBreakMode::WordWrap;
    style.alignment = alignment;
    return style;
}

struct Broken {
    std::vector<std::string> lines;
    double height;
};

// The text simply broken where the width ends: its lines and height.
Broken plainlyBroken(const std::string& text, const ui::TextStyle& style, double width) {
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(
        TextLayout::createLayout(nullptr, text, style, width), &g_object_unref);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {render::LineBalancer::lines(layout.get()), std::ceil(double(logical.height) / PANGO_SCALE)};
}

// Characters on a line as the reader sees them (a flag is one), the
// closing marks at its end aside.
size_t characters(const std::string& line) {
    const long count = g_utf8_strlen(line.c_str(), -1);
    std::vector<PangoLogAttr> attrs(size_t(count) + 1);
    pango_get_log_attrs(line.c_str(), int(line.size()), -1, pango_language_get_default(), attrs.data(),
                        int(attrs.size()));
    std::vector<gunichar> chars;
    long offset = 0;
    for (const char* p = line.c_str(); *p; p = g_utf8_next_char(p), ++offset)
        if (attrs[size_t(offset)].is_cursor_position) chars.push_back(g_utf8_get_char(p));
    const std::u32string closing = U"，。！？、；：）」”,.!?;:)";
    while (!chars.empty() && closing.find(char32_t(chars.back())) != std::u32string::npos)
        chars.pop_back();
    return chars.size();
}

std::string withoutBlanks(std::string s) {
    for (const char* blank : {" ", "\n", "\u2028"})
        for (size_t at; (at = s.find(blank)) != std::string::npos;)
            s.erase(at, std::string(blank).size());
    return s;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l;
    return out;
}

// A width that holds `firstLine` and not one more character.
double widthHolding(const std::string& firstLine, const ui::TextStyle& style) {
    return TextLayout::measure(firstLine, style).width;
}

struct LoneCase {
    const char* name;
    std::string text, firstLine; // the first line when simply broken
    ui::TextAlignment alignment = ui::TextAlignment::Left;
    size_t fromEnd = 1; // which line would be alone, counted from the end
};

const LoneCase kLoneCases[] = {
    {"chinese", "今天的声音变得特别有趣", "今天的声音变得特别有"},
    {"chinese, closing mark", "去给我们一个五星好评吧，好评立送积分！",
     "去给我们一个五星好评吧，好评立送积分"},
    {"chinese, centred", "分享、好评都能赚积分，积分越多，惊喜越多！",
     "分享、好评都能赚积分，积分越多，惊喜越", ui::TextAlignment::Center},
    {"latin words", "Pick the voice you like best: A", "Pick the voice you like best:"},
    {"mixed", "录音已保存为MP3格式，快去分享吧！", "录音已保存为MP3格式，快去分享"},
    {"second paragraph", "录音已保存\n快去分享给微信好友吧", "快去分享给微信好友"},
    {"a flag", "快去分享给微信好友吧\U0001F1E8\U0001F1F3", "快去分享给微信好友吧"},
    {"an emoji with its skin tone", "快去分享给微信好友吧\U0001F44D\U0001F3FD", "快去分享给微信好友吧"},
    {"first paragraph", "今天的声音变得特别有趣\n快去分享给微信好友吧", "今天的声音变得特别有",
     ui::TextAlignment::Left, 2},
    {"three lines", "好评立送积分，积分越多惊喜越多，快来参加吧", "好评立送积分，积分越"},
    {"narrow", "一二三四五六七八九十", "一二三"},
};

// A text that would end in one character alone is set in as many lines,
// the last holding two characters or more, every character kept in order;
// measured, it is as tall as before and no wider than its box.
TEST(LastLine, NeverHoldsOneCharacterAlone) {
    for (const auto& c : kLoneCases) {
        SCOPED_TRACE(c.name);
        const auto style = wrapping(14, c.alignment);
        const double width = widthHolding(c.firstLine, style);
        const auto [plain, plainHeight] = plainlyBroken(c.text, style, width);
        ASSERT_GT(plain.size(), c.fromEnd);
        const std::string& alone = plain[plain.size() - c.fromEnd];
        ASSERT_LE(characters(alone), 1u) << alone; // it would be alone

        const auto lines = TextLayout::lines(c.text, style, width);
        EXPECT_EQ(lines.size(), plain.size());
        for (const auto& line : lines)
            EXPECT_GE(characters(line), 2u) << line;
        EXPECT_EQ(withoutBlanks(joined(lines)), withoutBlanks(c.text));

        const ui::Size measured = TextLayout::measure(c.text, style, width);
        EXPECT_EQ(measured.height, plainHeight);
        EXPECT_LE(measured.width, width);
        // Set again at the width it measures, it falls into the same lines.
        EXPECT_EQ(TextLayout::lines(c.text, style, measured.width), lines);
    }
}

// Two even lines read best where a punctuation mark ends the first.
TEST(LastLine, TwoLinesBreakAtAPunctuationMarkNearTheMiddle) {
    const auto style = wrapping();
    const std::string text = "分享、好评都能赚积分，积分越多，惊喜越多！";
    EXPECT_EQ(TextLayout::lines(text, style, widthHolding("分享、好评都能赚积分，积分越多，惊喜越", style)),
              (std::vector<std::string>{"分享、好评都能赚积分，", "积分越多，惊喜越多！"}));
}

// Texts whose last line holds two characters or more, a single line, and a
// text cut short by its number of lines are set just as broken.
TEST(LastLine, OtherTextsAreLeftAsBroken) {
    auto style = wrapping();
    struct Case {
        std::string text, firstLine;
        int lines = 0;
    } cases[] = {
        {"今天的声音变得特别有趣啊", "今天的声音变得特别有"},
        {"Pick the voice you like best: AB", "Pick the voice you like best:"},
        {"今天的声音", "今天的声音"},
        {"今天的声音变得特别有趣，今天的声音变得特别有趣", "今天的声音变得特别有", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        style.numberOfLines = c.lines;
        const double width = widthHolding(c.firstLine, style);
        EXPECT_EQ(TextLayout::lines(c.text, style, width), plainlyBroken(c.text, style, width).lines);
        EXPECT_EQ(TextLayout::measure(c.text, style, width).width, width);
    }
}

// Where is the first and last column of dark ink in a rectangle (points).
std::pair<double, double> inkColumns(const render::Surface& s, const ui::Rect& r) {
    int first = s.width(), last = -1;
    for (int y = int(r.minY() * s.scale()); y < int(r.maxY() * s.scale()); ++y) {
        for (int x = int(r.minX() * s.scale()); x < int(r.maxX() * s.scale()); ++x) {
            render::Rgba p = s.pixel(x, y);
            if (p.r < 100 && p.g < 100 && p.b < 100) first = std::min(first, x), last = std::max(last, x);
        }
    }
    return {first / s.scale(), (last + 1) / s.scale()};
}

// A balanced text set narrower than its label is still placed as the label
// aligns it: centred lines leave even margins, left ones start at the left.
TEST(LastLine, BalancedLinesAreAlignedInTheirLabel) {
    const std::string text = "今天的声音变得特别有趣";
    const ui::Rect box{10, 10, widthHolding("今天的声音变得特别有", wrapping()), 50};
    auto root = ui::View::make({0, 0, box.maxX() + 10, 70});
    root->setBackgroundColor(ui::Color::white());
    auto label = ui::View::make<ui::Label>(box);
    label->setText(text);
    label->setFont(ui::Font::system(14));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    root->addSubview(label);

    auto [left, right] = inkColumns(render::Renderer::renderToSurface(root, 2), box);
    EXPECT_NEAR(left, box.minX(), 2);
    EXPECT_LT(right, box.maxX() - 3 * 14); // the longer line is three characters shorter or more

    label->setTextAlignment(ui::TextAlignment::Center);
    std::tie(left, right) = inkColumns(render::Renderer::renderToSurface(root, 2), box);
    EXPECT_NEAR(left - box.minX(), box.maxX() - right, 2);
    EXPECT_GT(left - box.minX(), 14);
}

} // namespace
