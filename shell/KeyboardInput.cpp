/*
 * Sends SDL keyboard events to the text view that holds the focus, and keeps SDL's text input in
 * step with that focus. handle is static and keeps no state. It looks up the first responder for
 * each event and reports an event as keyboard input even when no view takes it. follow is meant to
 * be called again and again. It remembers whether text input is on and the last caret rectangle,
 * so it calls SDL only when one of them changes.
 */
#include "shell/KeyboardInput.h"

#include "platform/ui/TextView.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

using Key = ui::TextView::Key;

// Only editing keys are mapped. Letters arrive as SDL_TEXTINPUT instead, so a key-down for them is
// consumed and does nothing.
std::optional<Key> editKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    default:
        return std::nullopt;
    }
}

// SDL's composition cursor counts characters; a negative one means none.
size_t cursorOf(Sint32 start) {
    return start < 0 ? 0 : static_cast<size_t>(start);
}

} // namespace

bool KeyboardInput::handle(const SDL_Event& e) {
    auto field = ui::TextView::firstResponder();
    switch (e.type) {
    case SDL_TEXTINPUT:
        // The event's text buffer has a fixed size and may have no terminator when full, so
        // strnlen bounds the read.
        if (field) field->insertText(std::string(e.text.text, strnlen(e.text.text, sizeof e.text.text)));
        return true;
    case SDL_TEXTEDITING:
        if (field)
            field->setMarkedText(std::string(e.edit.text, strnlen(e.edit.text, sizeof e.edit.text)),
                                 cursorOf(e.edit.start));
        return true;
    case SDL_TEXTEDITING_EXT:
        // A long composition: its text is the receiver's to free.
        if (field && e.editExt.text) field->setMarkedText(e.editExt.text, cursorOf(e.editExt.start));
        // Freed even when no view has the focus or the pointer is null, because the event owns the
        // text either way.
        SDL_free(e.editExt.text);
        return true;
    case SDL_KEYDOWN: {
        auto key = editKey(e.key.keysym.sym);
        if (field && key) field->pressKey(*key);
        return true;
    }
    case SDL_KEYUP:
        return true;
    default:
        return false;
    }
}

void KeyboardInput::follow(double scale) {
    auto field = ui::TextView::firstResponder();
    if (!field) {
        // Since active_ starts empty, the first call always issues a Stop or a Start, whatever
        // state SDL began in.
        if (active_ != false) SDL_StopTextInput();
        active_ = false;
        caret_.reset();
        return;
    }
    if (active_ != true) SDL_StartTextInput();
    active_ = true;
    ui::Rect caret = field->convertRectTo(field->caretRect(), nullptr);
    // The caret is compared in window coordinates; an unchanged rectangle skips the SDL call.
    if (caret_ && *caret_ == caret) return;
    caret_ = caret;
    // Points become pixels by `scale`, rounded. The width is held to at least one pixel: a caret
    // 0.2 points wide at scale 2 rounds to 0 and becomes 1.
    SDL_Rect r{static_cast<int>(std::lround(caret.x() * scale)),
               static_cast<int>(std::lround(caret.y() * scale)),
               std::max(1, static_cast<int>(std::lround(caret.width() * scale))),
               static_cast<int>(std::lround(caret.height() * scale))};
    SDL_SetTextInputRect(&r);
}
