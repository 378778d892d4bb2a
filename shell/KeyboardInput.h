#pragma once

#include "platform/ui/Geometry.h"

#include <optional>

union SDL_Event;

// The window's keyboard as the app sees it: text typed or committed by an
// input method, the input method's text in progress (a composition such as
// pinyin turning into Chinese) and the editing keys all go to the text view
// that has the focus. SDL's text input runs only while one has it.
class KeyboardInput {
  public:
    // Hands a keyboard event to the focused text view; false when the event
    // is not keyboard input. Frees the text of an extended composition event,
    // as SDL asks of its receiver.
    static bool handle(const SDL_Event& event);

    // Starts or stops SDL's text input as a text view takes or gives up the
    // focus, and shows the input method where the caret is (`scale` pixels
    // a point). Needs SDL's video.
    void follow(double scale);

  private:
    std::optional<bool> active_; // unknown until the first call: SDL may start with text input on
    std::optional<ui::Rect> caret_;
};
