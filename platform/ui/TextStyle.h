#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace ui {

// A range of a text drawn with its own colour and/or font.
struct TextAttributeRun {
    size_t location = 0, length = 0; // in UTF-8 bytes of the text
    std::optional<Color> color;
    std::optional<Font> font;
};

// A line drawn around the glyphs, under the fill (round joins).
struct TextOutline {
    Color color;
    double width = 0;
    bool operator==(const TextOutline&) const = default;
};

// How to set a piece of text.
struct TextStyle {
    Font font;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    int numberOfLines = 1; // 0 = as many as needed
    LineBreakMode lineBreak = LineBreakMode::TruncateTail;
    std::optional<Color> shadowColor;
    Size shadowOffset{0, -1};
    std::optional<TextOutline> outline; // stroked first, the fill drawn over it
    std::vector<TextAttributeRun> runs;
};

} // namespace ui
