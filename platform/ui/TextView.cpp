/*
 * An editable multi-line text view. It keeps the committed text and a caret byte index, plus
 * separate marked text that is being composed. The marked text is shown at the caret until
 * insertText commits a replacement or focus drops it. One static weak pointer shared by all
 * instances is the focus, so at most one view is first responder. Text is measured through
 * TextMeasurer::current with word wrap and no line limit. A vertical offset scrolls it, kept
 * clamped and following the caret after each change. Touches scroll the text once they move past a
 * slop distance; otherwise they end as a tap that focuses the view and places the caret.
 */
#include "platform/ui/TextView.h"

#include "platform/core/Utf8.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Room between the view's edges and its text.
constexpr EdgeInsets kInset{8, 6, 8, 6};

std::weak_ptr<TextView>& focused() {
    // Because the pointer is weak, a destroyed view stops being focused without any cleanup.
    static std::weak_ptr<TextView> view;
    return view;
}

// Typed text as the view keeps it: line ends as "\n", no other control
// characters (C1 ones and DEL too), no broken UTF-8.
std::string cleanTyped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t point = 0;
        size_t n = core::Utf8::characterAt(s, i, point);
        // Bytes that do not decode are dropped one at a time.
        if (n == 0) {
            ++i;
            continue;
        }
        if (point == '\r') {
            out += '\n';
            // CR and CRLF both become one "\n". For example, "a\r\nb" becomes "a\nb", because the
            // extra step here plus i += n skips both bytes.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (point == '\n' || (point >= 0x20 && !(point >= 0x7F && point <= 0x9F))) {
            out.append(s, i, n);
        }
        i += n;
    }
    return out;
}

size_t nextBoundary(const std::string& s, size_t i) {
    // Steps one code point, whatever measurer is installed.
    if (i >= s.size()) return s.size();
    do
        ++i;
    while (i < s.size() && core::Utf8::isContinuation(s[i]));
    return i;
}

// The byte offset of the `count`th character of `s` (its end when shorter).
size_t offsetOfCharacter(const std::string& s, size_t count) {
    size_t i = 0;
    // For example, in "é!" a count of 1 gives byte 2, and any count past the end gives 3.
    while (count-- > 0 && i < s.size())
        i = nextBoundary(s, i);
    return i;
}

} // namespace

TextView::TextView() {
    setBackgroundColor(Color::white());
}

void TextView::setText(const std::string& text) {
    // Setting the text ends any composition and puts the caret at the end.
    text_ = cleanTyped(text);
    marked_.clear();
    markedCursor_ = 0;
    caret_ = text_.size();
    scrollToCaret();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    font_ = font;
    scrollToCaret();
    setNeedsDisplay();
}

void TextView::setTextColor(Color c) {
    textColor_ = c;
    setNeedsDisplay();
}

void TextView::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    setNeedsDisplay();
}

void TextView::setEditable(bool on) {
    editable_ = on;
    if (!on) resignFirstResponder();
}

void TextView::setCaret(size_t index) {
    index = std::min(index, text_.size());
    // The caret backs up to the start of the code point. For example, index 2 in "aé" falls back
    // to 1.
    while (index > 0 && index < text_.size() && core::Utf8::isContinuation(text_[index]))
        --index;
    caret_ = index;
    scrollToCaret();
    setNeedsDisplay();
}

// ---- editing

void TextView::replace(size_t from, size_t to, const std::string& with) {
    // The caller passes from <= to <= size. The caret lands just after the inserted text.
    text_.replace(from, to - from, with);
    caret_ = from + with.size();
}

void TextView::edited() {
    scrollToCaret();
    setNeedsDisplay();
    // onChange fires last, after scrolling and the redraw request.
    if (onChange_) onChange_(*this);
}

void TextView::insertText(const std::string& text) {
    if (!editable_) return;
    std::string typed = cleanTyped(text);
    // Marked text never enters text_. The committed text takes its place at the caret, and the
    // marked text is discarded.
    bool composing = !marked_.empty();
    marked_.clear();
    markedCursor_ = 0;
    if (typed.empty()) {
        // A composition given up leaves the text as it was.
        if (composing) {
            scrollToCaret();
            setNeedsDisplay();
        }
        return;
    }
    replace(caret_, caret_, typed);
    edited();
}

void TextView::setMarkedText(const std::string& text, size_t cursor) {
    if (!editable_) return;
    marked_ = cleanTyped(text);
    // The cursor is a count of code points into the marked text, turned into a byte offset. text_
    // and caret_ are untouched.
    markedCursor_ = offsetOfCharacter(marked_, cursor);
    scrollToCaret();
    setNeedsDisplay();
}

void TextView::unmarkText() {
    // Empty marked text ends the composition without committing anything.
    setMarkedText("", 0);
}

void TextView::pressKey(Key key) {
    // While composing, keys are ignored, so the marked text is always shown at a caret that has
    // not moved.
    if (!editable_ || !marked_.empty()) return;
    switch (key) {
    case Key::Backspace:
        if (caret_ == 0) return;
        // The default measurer removes one code point. An installed measurer may remove a whole
        // visible character.
        replace(TextMeasurer::current().previousCaretPlace(text_, caret_), caret_, "");
        return edited();
    case Key::Delete:
        if (caret_ == text_.size()) return;
        replace(caret_, TextMeasurer::current().nextCaretPlace(text_, caret_), "");
        return edited();
    case Key::Return:
        replace(caret_, caret_, "\n");
        return edited();
    case Key::Left:
        return setCaret(TextMeasurer::current().previousCaretPlace(text_, caret_));
    case Key::Right:
        return setCaret(TextMeasurer::current().nextCaretPlace(text_, caret_));
    case Key::Home: {
        // Searching from caret - 1 keeps a caret already at a line start where it is. In "ab\ncd",
        // caret 4 finds '\n' at 2 and moves to 3.
        size_t start = caret_ == 0 ? std::string::npos : text_.rfind('\n', caret_ - 1);
        return setCaret(start == std::string::npos ? 0 : start + 1);
    }
    case Key::End: {
        // A caret sitting on '\n' stays there. With no later '\n', the caret goes to the end of
        // the text.
        size_t end = text_.find('\n', caret_);
        return setCaret(end == std::string::npos ? text_.size() : end);
    }
    case Key::Up:
        return moveCaretVertically(-1);
    case Key::Down:
        return moveCaretVertically(1);
    }
}

// To the place nearest the caret's left edge one line up or down; past the
// first or last line, to the text's start or end.
void TextView::moveCaretVertically(double lines) {
    const auto& measurer = TextMeasurer::current();
    TextStyle style = textStyle();
    double width = textRect().width();
    Rect at = measurer.caretRect(text_, style, width, caret_);
    // One caret height from the caret's middle. For example, a 20-high caret at y 0 gives y 30 for
    // Down, which is inside the next line.
    double y = at.midY() + lines * at.height();
    if (y < 0) return setCaret(0);
    // Below the bottom of the end caret is past the last line.
    if (y > measurer.caretRect(text_, style, width, text_.size()).maxY()) return setCaret(text_.size());
    setCaret(measurer.caretIndexAt(text_, style, width, {at.x(), y}));
}

// ---- focus

bool TextView::becomeFirstResponder() {
    // A view that cannot be edited never takes focus.
    if (!editable_) return false;
    auto current = focused().lock();
    if (current.get() == this) return true;
    // The previous view resigns first, which drops its composition.
    if (current) current->resignFirstResponder();
    // The view must be owned by a shared_ptr for shared_from_this to work.
    focused() = std::static_pointer_cast<TextView>(shared_from_this());
    setNeedsDisplay();
    return true;
}

void TextView::resignFirstResponder() {
    if (!isFirstResponder()) return;
    // What was being composed goes with the focus.
    marked_.clear();
    markedCursor_ = 0;
    focused().reset();
    setNeedsDisplay();
}

bool TextView::isFirstResponder() const {
    return focused().lock().get() == this;
}

std::shared_ptr<TextView> TextView::firstResponder() {
    return focused().lock();
}

void TextView::didMoveToWindow() {
    // Leaving the window gives up focus.
    if (!window()) resignFirstResponder();
}

// ---- geometry

std::string TextView::displayedText() const {
    if (marked_.empty()) return text_;
    std::string shown = text_;
    // The marked text is shown inserted at the caret.
    shown.insert(caret_, marked_);
    return shown;
}

size_t TextView::displayedCaret() const {
    // For example, caret 3 with marked "ka" and cursor 1 shows the caret at 4.
    return caret_ + (marked_.empty() ? 0 : markedCursor_);
}

TextStyle TextView::textStyle() const {
    TextStyle style;
    style.font = font_;
    style.color = textColor_;
    // No line limit, so the end caret's bottom is the full text height.
    style.numberOfLines = 0;
    style.lineBreak = LineBreakMode::WordWrap;
    return style;
}

Rect TextView::textRect() const {
    Rect inside = kInset.apply({0, 0, bounds().width(), bounds().height()});
    // Moving y up by the offset scrolls the box, so caret rectangles map straight into view
    // coordinates. The width and height are clamped to zero or more.
    return {inside.x(), inside.y() - offset_, std::max(0.0, inside.width()), std::max(0.0, inside.height())};
}

Rect TextView::caretRect() const {
    Rect box = textRect();
    Rect at = TextMeasurer::current().caretRect(displayedText(), textStyle(), box.width(), displayedCaret());
    return at.offsetBy(box.x(), box.y());
}

void TextView::scrollToCaret() {
    Rect box = textRect();
    Rect at = TextMeasurer::current().caretRect(displayedText(), textStyle(), box.width(), displayedCaret());
    double offset = offset_;
    // The caret's rectangle is in text coordinates, compared against the offset. For example, a
    // box 100 high, caret bottom at 130 and offset 0 gives 30. If the caret is taller than the
    // box, the top check after it wins.
    if (at.maxY() > offset + box.height()) offset = at.maxY() - box.height();
    if (at.y() < offset) offset = at.y();
    scrollTo(offset);
}

void TextView::scrollTo(double offset) {
    Rect box = textRect();
    std::string shown = displayedText();
    double contentHeight =
        TextMeasurer::current().caretRect(shown, textStyle(), box.width(), shown.size()).maxY();
    // The range is 0 to content height minus box height. For example, 250 of content in a 100-high
    // box allows 0 to 150, and text shorter than the box pins the offset at 0.
    double clamped = std::clamp(offset, 0.0, std::max(0.0, contentHeight - box.height()));
    // Nothing is redrawn when the offset does not change.
    if (clamped == offset_) return;
    offset_ = clamped;
    setNeedsDisplay();
}

void TextView::layoutSubviews() {
    // A new width rewraps the text, so the caret may need scrolling back into view.
    scrollToCaret();
}

// ---- touches

namespace {
// How far a finger moves before a touch is a drag rather than a tap.
constexpr double kDragSlop = 6;
} // namespace

void TextView::touchesBegan(const Touches& touches) {
    tapping_ = !touches.empty();
    if (!tapping_) return;
    touchStart_ = touches.front()->locationInView(shared_from_this());
    // The start point and offset are kept so a drag scrolls relative to where it began.
    offsetAtTouch_ = offset_;
}

void TextView::touchesMoved(const Touches& touches) {
    if (touches.empty()) return;
    double dy = touches.front()->locationInView(shared_from_this()).y - touchStart_.y;
    // Within the slop the touch is still a tap. Once past it, the touch stays a drag even if the
    // finger comes back.
    if (tapping_ && std::abs(dy) < kDragSlop) return;
    tapping_ = false;
    // Moving the finger down 10 points lowers the offset by 10, showing text above.
    scrollTo(offsetAtTouch_ - dy);
}

void TextView::touchesCancelled(const Touches&) {
    tapping_ = false;
}

void TextView::touchesEnded(const Touches& touches) {
    // A drag, or a view that cannot be edited, takes no caret from the touch.
    if (!tapping_ || touches.empty() || !editable_) return;
    tapping_ = false;
    Point p = touches.front()->locationInView(shared_from_this());
    Rect box = textRect();
    becomeFirstResponder();
    // Tapping gives up any composition before the caret moves.
    unmarkText();
    setCaret(TextMeasurer::current().caretIndexAt(text_, textStyle(), box.width(),
                                                  {p.x - box.x(), p.y - box.y()}));
}

bool TextView::setProperty(const std::string& key, const nlohmann::json& v) {
    if (key == "text" && v.is_string()) return setText(v.get<std::string>()), true;
    if (key == "placeholder" && v.is_string()) return setPlaceholder(v.get<std::string>()), true;
    if (key == "editable" && v.is_boolean()) return setEditable(v.get<bool>()), true;
    if (key == "font") {
        auto f = parseFont(v);
        // A font or colour that fails to parse returns false here rather than going to
        // View::setProperty.
        return f ? (setFont(*f), true) : false;
    }
    if (key == "textColor") {
        auto c = parseColor(v);
        return c ? (setTextColor(*c), true) : false;
    }
    return View::setProperty(key, v);
}

} // namespace ui
