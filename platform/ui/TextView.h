#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

// Editable text of many lines. The keyboard reaches the one text view that is
// first responder: typed text goes in at the caret, and text an input method
// is still composing (marked text) shows at the caret, underlined, until it
// is committed as typed text or dropped. The view scrolls its text to keep
// the caret in sight. Main thread.
class TextView : public View {
  public:
    // Keys that edit or move the caret.
    enum class Key { Backspace, Delete, Left, Right, Up, Down, Home, End, Return };

    TextView();
    std::string className() const override { return "TextView"; }

    // The committed text (UTF-8). Setting it puts the caret at its end and
    // drops a composition.
    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c);
    // Shown in grey while there is no text and no composition.
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& text);
    bool isEditable() const { return editable_; }
    void setEditable(bool on);

    // The caret: a byte offset into the text, always between two characters.
    size_t caret() const { return caret_; }
    void setCaret(size_t index);

    // The input method's text in progress ("" when none) and its own cursor
    // (a byte offset into it).
    const std::string& markedText() const { return marked_; }
    size_t markedCursor() const { return markedCursor_; }

    // Editing as the keyboard does it, each ignored unless the view is
    // editable. The keys move over and delete whole characters as the
    // reader sees them (TextMeasurer::previousCaretPlace). Typed text replaces the composition and goes in at
    // the caret; line ends become "\n" and other control characters and broken UTF-8 are left out.
    void insertText(const std::string& text);
    // `cursor` counts characters into `text`, as input methods report it.
    void setMarkedText(const std::string& text, size_t cursor);
    void unmarkText();
    // While a composition is in progress its input method owns the keys.
    void pressKey(Key key);

    // Focus: the keyboard's typing goes to the first responder. Leaving the
    // window gives focus up.
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<TextView> firstResponder();

    // Told after the user's editing changed the text (not after setText).
    void setOnChange(std::function<void(TextView&)> handler) { onChange_ = std::move(handler); }

    // What is drawn: the text with the composition at the caret, where the
    // caret stands in it, and the style it is set in.
    std::string displayedText() const;
    size_t displayedCaret() const;
    TextStyle textStyle() const;
    // Where the text is set, inside the view's bounds (scrolled by
    // contentOffset), and how far it is scrolled up.
    Rect textRect() const;
    double contentOffset() const { return offset_; }
    // The caret in this view's coordinates, as drawn.
    Rect caretRect() const;

    bool setProperty(const std::string& key, const nlohmann::json& value) override;

    // A tap focuses the view and puts the caret where it landed; a drag up
    // or down scrolls the text.
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;
    void didMoveToWindow() override;
    void layoutSubviews() override;

  private:
    void edited();
    void replace(size_t from, size_t to, const std::string& with);
    void moveCaretVertically(double lines);
    // Scrolls just enough to show the caret, never past the text.
    void scrollToCaret();
    void scrollTo(double offset);

    std::string text_;
    std::string marked_;
    size_t markedCursor_ = 0;
    size_t caret_ = 0;
    double offset_ = 0;
    Font font_ = Font::system(16);
    Color textColor_ = Color::black();
    std::string placeholder_;
    bool editable_ = true;
    bool tapping_ = false;
    Point touchStart_;
    double offsetAtTouch_ = 0;
    std::function<void(TextView&)> onChange_;
};

} // namespace ui
