#pragma once

#include <string>

namespace windowtest {

// Binds each character of a text that the display's keyboard map lacks to a
// key of its own (a keycode the map leaves empty), and leaves the binding in
// place. xdotool then types such a character with that key. Without it,
// xdotool binds a key for each character and unbinds it right after the
// keystroke: an app that reads its events late looks the key up in the map
// unbound again, and the character is lost.
class SpareKeys {
  public:
    // False when the display cannot be opened or no empty key is left.
    static bool bindCharactersOf(const std::string& display, const std::string& text);
};

} // namespace windowtest
