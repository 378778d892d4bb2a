#include "tests/window/SpareKeys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <set>
#include <vector>

namespace windowtest {

namespace {

// The code points of a UTF-8 text (it comes from the test's own scripts).
std::vector<char32_t> codePointsOf(const std::string& text) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

// The keysym X gives a Unicode character.
KeySym keysymOf(char32_t point) {
    return point < 0x100 ? KeySym(point) : KeySym(0x01000000 | point);
}

} // namespace

bool SpareKeys::bindCharactersOf(const std::string& display, const std::string& text) {
    std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(display.c_str()), XCloseDisplay);
    if (!x) return false;
    int first = 0, last = 0;
    XDisplayKeycodes(x.get(), &first, &last);
    int perKey = 0;
    std::unique_ptr<KeySym, int (*)(void*)> map(
        XGetKeyboardMapping(x.get(), KeyCode(first), last - first + 1, &perKey), XFree);
    if (!map) return false;
    std::set<KeySym> bound;
    std::vector<int> empty;
    for (int code = first; code <= last; ++code) {
        bool none = true;
        for (int k = 0; k < perKey; ++k) {
            KeySym sym = map.get()[(code - first) * perKey + k];
            if (sym != NoSymbol) bound.insert(sym), none = false;
        }
        if (none) empty.push_back(code);
    }
    size_t next = empty.size();
    for (char32_t point : codePointsOf(text)) {
        KeySym sym = keysymOf(point);
        if (point < 0x80 || bound.count(sym)) continue;
        if (next == 0) return false;
        // The same symbol with and without shift, so no modifier matters.
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(x.get(), empty[--next], 2, both, 1);
        bound.insert(sym);
    }
    XSync(x.get(), False);
    return true;
}

} // namespace windowtest
