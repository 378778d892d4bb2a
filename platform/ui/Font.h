#pragma once

#include <string>

namespace ui {

// A font by family name and point size. Names are passed to the renderer
// as they stand; "" means the system font.
struct Font {
    std::string name;
    double size = 17;
    bool bold = false;
    bool operator==(const Font&) const = default;

    static Font system(double size) { return {"", size, false}; }
    static Font boldSystem(double size) { return {"", size, true}; }
    static Font named(const std::string& name, double size) { return {name, size, false}; }
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

} // namespace ui
