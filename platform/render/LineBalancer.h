#pragma once

#include <pango/pango-layout.h>

#include <string>
#include <vector>

namespace render {

// Keeps a wrapped paragraph from ending in a line that holds one character
// alone (blanks and closing punctuation after it aside; a flag or an emoji
// sequence is one character). Such a layout is set again at the narrowest
// width that keeps its number of lines, a line ending at a punctuation mark
// where one can; when no width does, one more character moves down to the
// last line. The number of lines, and so the text's height, never changes;
// a layout without a lone last character is left as it is.
class LineBalancer {
  public:
    // Re-breaks `layout` when one of its paragraphs ends in a lone character.
    // The layout may come back narrower than it was set (its lines then
    // aligned within that width) or with a line separator in its text.
    static void balance(PangoLayout* layout);

    // The layout's lines as set, each without its trailing blanks.
    static std::vector<std::string> lines(PangoLayout* layout);
};

} // namespace render
