#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyle.h"

#include <memory>
#include <string>

namespace ui {

// Measures text exactly as it will be drawn, so that views size themselves
// for what the renderer sets. The renderer installs its measurer at
// start-up; until one is installed a plain estimate stands in.
// Main thread only.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;

    // Size `text` takes in `style`, broken into lines no wider than
    // `maxWidth`; 0 sets each paragraph on one unbroken line.
    virtual Size measure(const std::string& text, const TextStyle& style, double maxWidth) const = 0;

    // The caret before byte `index` of `text` set in `style` and broken into
    // lines no wider than `width`: a zero-wide rectangle one line high,
    // measured from the text's top-left. By default the plain estimate's.
    virtual Rect caretRect(const std::string& text, const TextStyle& style, double width, size_t index) const;
    // The byte index of the caret place nearest `point` (from the text's
    // top-left), always between two characters. By default the estimate's.
    virtual size_t caretIndexAt(const std::string& text, const TextStyle& style, double width,
                                Point point) const;

    // The caret places either side of byte `index` of `text`: where the
    // character the reader sees before it starts, and where the one after
    // it ends. A letter with its marks, a flag, an emoji with its skin tone
    // or a joined emoji sequence is one character. By default each code
    // point is one.
    virtual size_t previousCaretPlace(const std::string& text, size_t index) const;
    virtual size_t nextCaretPlace(const std::string& text, size_t index) const;

    // The installed measurer, or the estimate when none is.
    static const TextMeasurer& current();
    // Installs `measurer`; nullptr goes back to the estimate.
    static void install(std::shared_ptr<const TextMeasurer> measurer);
};

// TextMeasurer::current().measure(...), the one way views measure text.
Size measureText(const std::string& text, const TextStyle& style, double maxWidth = 0);

} // namespace ui
