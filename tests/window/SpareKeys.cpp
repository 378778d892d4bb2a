/*
 * Opens a connection of its own to the display and reads the whole keymap. It collects every
 * keysym already bound and every keycode that has no symbols. Then, for each character of the text
 * at or above 0x80 whose keysym is not yet bound, it binds that keysym to one of the empty
 * keycodes, taking them from the end of the list.
 */
#include "tests/window/SpareKeys.h"

#include "platform/core/Utf8.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <set>
#include <vector>

namespace windowtest {

namespace {

// The keysym X gives a Unicode character.
KeySym keysymOf(char32_t point) {
    // Code points below 0x100 are their own keysym; others get 0x01000000 added, so 0x4E2D becomes
    // 0x01004E2D.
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
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        char32_t point = 0;
        length = core::Utf8::characterAt(text, i, point);
        if (length == 0) return false; // no character xdotool could type
        KeySym sym = keysymOf(point);
        // Characters below 0x80 are never bound here, and a character already bound, earlier in
        // the text included, is skipped.
        if (point < 0x80 || bound.count(sym)) continue;
        if (next == 0) return false;
        // The same symbol with and without shift, so no modifier matters.
        KeySym both[2] = {sym, sym};
        // next counts down, so each empty keycode is used at most once; two symbols per keycode
        // bind the character both without and with shift.
        XChangeKeyboardMapping(x.get(), empty[--next], 2, both, 1);
        bound.insert(sym);
    }
    // Waits until the server has applied the new mappings before xdotool types.
    XSync(x.get(), False);
    return true;
}

} // namespace windowtest
