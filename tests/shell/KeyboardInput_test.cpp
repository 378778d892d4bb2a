// The window's keyboard events as SDL delivers them, handed to the focused
// text view: typed text, an input method's composition and its commit, and
// the editing keys. The events are made here, so no display is needed.
#include "shell/KeyboardInput.h"

#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/ProcessState.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class KeyboardInputTest : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        window = ui::Window::makeFullScreen();
        field = ui::View::make<ui::TextView>({10, 80, 300, 200});
        window->addSubview(field);
        field->becomeFirstResponder();
    }
    static SDL_Event typed(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event composing(const char* text, int cursor) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, text, sizeof e.edit.text - 1);
        e.edit.start = cursor;
        return e;
    }
    static SDL_Event key(SDL_Keycode sym, Uint32 type = SDL_KEYDOWN) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        return e;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextView> field;
};

TEST_F(KeyboardInputTest, PinyinCompositionBecomesChineseText) {
    ASSERT_TRUE(KeyboardInput::handle(typed("I say ")));
    // The input method shows its pinyin, then its choice, then commits it.
    ASSERT_TRUE(KeyboardInput::handle(composing("ni", 2)));
    EXPECT_EQ(field->displayedText(), "I say ni");
    EXPECT_EQ(field->text(), "I say ");
    KeyboardInput::handle(key(SDLK_BACKSPACE)); // the input method's own key
    KeyboardInput::handle(composing("nihao", 5));
    KeyboardInput::handle(composing("你好", 2));
    EXPECT_EQ(field->displayedText(), "I say 你好");
    KeyboardInput::handle(composing("", 0));
    KeyboardInput::handle(typed("你好"));
    EXPECT_EQ(field->text(), "I say 你好");
    EXPECT_EQ(field->markedText(), "");

    // A composition too long for the short event comes whole in the extended one.
    std::string longText = "这是一段很长很长的正在输入的中文句子";
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.text = static_cast<char*>(SDL_malloc(longText.size() + 1));
    std::memcpy(ext.editExt.text, longText.c_str(), longText.size() + 1);
    ext.editExt.start = 3;
    ASSERT_TRUE(KeyboardInput::handle(ext));
    EXPECT_EQ(field->markedText(), longText);
    EXPECT_EQ(field->markedCursor(), 9u);
}

TEST_F(KeyboardInputTest, EditingKeysReachTheFocusedViewOnly) {
    KeyboardInput::handle(typed("ab"));
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_BACKSPACE, SDLK_END, SDLK_RETURN})
        ASSERT_TRUE(KeyboardInput::handle(key(k)));
    KeyboardInput::handle(key(SDLK_KP_ENTER));
    EXPECT_TRUE(KeyboardInput::handle(key(SDLK_a, SDL_KEYUP)));
    EXPECT_EQ(field->text(), "b\n\n");

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(KeyboardInput::handle(motion));

    field->resignFirstResponder();
    EXPECT_TRUE(KeyboardInput::handle(typed("x")));
    EXPECT_EQ(field->text(), "b\n\n");
}

} // namespace
