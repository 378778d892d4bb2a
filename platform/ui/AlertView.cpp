/*
 * A modal alert. Buttons keep their order: the cancel button first when there is one, then the
 * others. show sizes the alert to the key window, build lays out a box with title, message and
 * buttons, and the alert is added on top. A click tells the delegate, then dismisses. A
 * process-wide list of weak pointers records each shown alert, so visibleAlerts can list the ones
 * still up.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

// Holds the alerts weakly, so showing one never keeps it alive.
std::vector<std::weak_ptr<AlertView>>& shown() {
    static std::vector<std::weak_ptr<AlertView>> alerts;
    return alerts;
}

// Each button is 44 high, and its title keeps 8 points clear of each side.
constexpr double boxWidth = 270, buttonHeight = 44, buttonPadding = 8;
constexpr double textInset = 16, boxTop = 20, textGap = 6, buttonGap = 10;
// The box keeps clear of the status bar and of the screen's edges.
constexpr double statusBar = 20, screenMargin = 10;
// A title longer than this is cut with an ellipsis.
constexpr int titleLines = 3;

// A title that a button of half the alert's width shows whole.
bool fitsHalfWidth(const std::string& title) {
    TextStyle style;
    style.font = Button(ButtonType::System).titleLabel()->font();
    // Room is 270 / 2 - 2 × 8 = 119 points, measured in a System button's title font.
    return measureText(title, style).width <= boxWidth / 2 - 2 * buttonPadding;
}

std::shared_ptr<Label> textLabel(const std::string& text, Font font, TextAlignment align, int lines) {
    // An empty text gives no label, so blockHeight adds nothing and no gap is left.
    if (text.empty()) return nullptr;
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->setFont(font);
    l->setNumberOfLines(lines);
    l->setTextAlignment(align);
    // Height comes from the label's own wrapping at the box's text width, 270 - 2 × 16 = 238.
    double h = l->sizeThatFits({boxWidth - 2 * textInset, 0}).height;
    l->setFrame({0, 0, boxWidth - 2 * textInset, h});
    return l;
}

// The height a text takes in the box with the gap under it.
double blockHeight(const std::shared_ptr<Label>& l) {
    return l ? l->bounds().height() + textGap : 0;
}

} // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // The cancel button, when given, takes index 0 ahead of every other title.
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles)
        buttons_.push_back(t);
}

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

int AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    // An out-of-range index gives an empty title.
    if (index < 0 || index >= numberOfButtons()) return "";
    return buttons_[static_cast<size_t>(index)];
}

int AlertView::indexOfButtonTitle(const std::string& title) const {
    auto it = std::find(buttons_.begin(), buttons_.end(), title);
    // With duplicate titles the first match wins; -1 means none.
    return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

int AlertView::firstOtherButtonIndex() const {
    // With cancel at 0 the others start at 1, and a cancel-only alert gives -1.
    int first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

// Two buttons sit side by side (cancel on the left) when both titles fit
// there; otherwise, and for more, they are stacked with cancel last.
bool AlertView::buttonsSideBySide() const {
    // Exactly two buttons and both titles fit in 119 points; three or more are always stacked.
    return numberOfButtons() == 2 && fitsHalfWidth(buttons_[0]) && fitsHalfWidth(buttons_[1]);
}

double AlertView::buttonsHeight() const {
    return buttonsSideBySide() ? buttonHeight : buttonHeight * numberOfButtons();
}

// The box grows with its text up to the screen's height less the status bar
// and margins; past that the message scrolls in the room left between the
// title and the buttons, so the buttons always stay on the screen.
void AlertView::build() {
    // Works on a copy, because removing a view changes subviews(). Clearing first keeps a rebuild
    // from stacking a second box.
    for (auto& s : std::vector(subviews()))
        s->removeFromSuperview();
    setBackgroundColor(Color::black().withAlpha(0.4));
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::white(0.97));
    box_->layer().cornerRadius = 7;
    auto title = textLabel(title_, Font::boldSystem(17), TextAlignment::Center, titleLines);
    auto message = textLabel(message_, Font::system(13), messageAlignment_, 0);

    const Rect b = bounds();
    // Worked case, 480 high: tallest 440. A 21-point title gives a 27 block; add 6 for the message
    // gap, 10 for the button gap and 44 for two side-by-side buttons, so fixed is 107. The message
    // room is then min(333, message height).
    const double tallest = b.height() - statusBar - 2 * screenMargin;
    const double fixed = boxTop + blockHeight(title) + (message ? textGap : 0) + buttonGap + buttonsHeight();
    const double messageHeight = message ? message->bounds().height() : 0;
    // Clamped at 0, so a box whose title and buttons already fill the screen gives the message no
    // room.
    const double messageRoom = std::clamp(tallest - fixed, 0.0, messageHeight);

    double y = boxTop;
    if (title) {
        title->setFrame({textInset, y, boxWidth - 2 * textInset, title->bounds().height()});
        box_->addSubview(title);
        y += blockHeight(title);
    }
    if (message) {
        placeMessage(message, y, messageRoom);
        // Advances by the room, not the full message height, which matches the figure used in
        // fixed.
        y += messageRoom + textGap;
    }
    y = addButtons(y + buttonGap);
    // Centered but never above 30 points. In the case above, y ends at 440 and (480 - 440) / 2 =
    // 20, so top is 30 and the box ends 10 short of the bottom.
    const double top = std::max(statusBar + screenMargin, (b.height() - y) / 2);
    box_->setFrame({(b.width() - boxWidth) / 2, top, boxWidth, y});
    addSubview(box_);
}

// The message lies in the box whole, or in a scroll area `room` high.
void AlertView::placeMessage(const std::shared_ptr<Label>& message, double y, double room) {
    const Size size = message->bounds().size;
    // Fits whole: placed directly, with no scrolling.
    if (room >= size.height) {
        message->setFrame({textInset, y, size.width, size.height});
        box_->addSubview(message);
        return;
    }
    auto area = std::make_shared<ScrollView>();
    // The area is only `room` high while its content keeps the message's full size, so the rest
    // scrolls.
    area->setFrame({textInset, y, size.width, room});
    area->setContentSize(size);
    area->setShowsHorizontalScrollIndicator(false);
    message->setFrame({0, 0, size.width, size.height});
    area->addSubview(message);
    box_->addSubview(area);
}

// Lays the buttons out from `y` down; returns the bottom of the last.
double AlertView::addButtons(double y) {
    // Weak, so the button held by this alert's own box cannot keep the alert alive through its
    // action.
    std::weak_ptr<View> weak = weak_from_this();
    auto makeButton = [&](int i, const Rect& frame) {
        auto b = Button::withType(ButtonType::System, frame);
        b->setContentEdgeInsets({0, buttonPadding, 0, buttonPadding});
        b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        b->titleLabel()->setMinimumFontSize(11);
        b->setTitle(buttons_[static_cast<size_t>(i)]);
        b->setTitleColor(Color::rgba(0, 0.478, 1));
        b->setTag(i);
        // The index is captured per button, so a click always reports the button's index in
        // buttons_, wherever it sits.
        b->addTarget({}, "alertButton", std::function<void()>([weak, i] {
                         if (auto self = std::static_pointer_cast<AlertView>(weak.lock()))
                             self->clickButtonAtIndex(i);
                     }),
                     ControlEvent::TouchUpInside);
        box_->addSubview(b);
    };
    const int n = numberOfButtons();
    // Side by side, index 0 goes on the left; with a cancel title present, that is cancel.
    if (buttonsSideBySide()) {
        makeButton(0, {0, y, boxWidth / 2, buttonHeight});
        makeButton(1, {boxWidth / 2, y, boxWidth / 2, buttonHeight});
        return y + buttonHeight;
    }
    for (int i = 0; i < n; ++i) {
        // Cancel is held back for the bottom; a lone button is drawn here even when it is cancel.
        if (i == cancelIndex_ && n > 1) continue;
        makeButton(i, {0, y, boxWidth, buttonHeight});
        y += buttonHeight;
    }
    // With cancel plus "OK" and "Later", the stack reads OK, Later, Cancel.
    if (cancelIndex_ >= 0 && n > 1) {
        makeButton(cancelIndex_, {0, y, boxWidth, buttonHeight});
        y += buttonHeight;
    }
    return y;
}

void AlertView::show() {
    auto window = Application::shared().keyWindow();
    // Needs a key window. A second show while visible is ignored.
    if (!window || visible_) return;
    // Requires the alert to be owned by a shared_ptr, as make provides.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // Frame first, because build lays out against bounds().
    setFrame(window->bounds());
    build();
    // willPresent runs before the alert is on screen, and didPresent after it is added and listed.
    if (auto d = delegate()) d->willPresentAlertView(*this);
    window->addSubview(self);
    visible_ = true;
    shown().push_back(self);
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::clickButtonAtIndex(int index) {
    // Ignored once dismissed or for an index outside the buttons.
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    // Keeps the alert alive even if the delegate drops its last reference during the callback.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    // removeFromSuperview can release the window's reference, so this keeps the alert alive until
    // the last callback.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    removeFromSuperview();
    auto& list = shown();
    // Also prunes entries whose alerts are gone.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](auto& w) { return w.expired() || w.lock().get() == this; }),
               list.end());
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() {
    std::vector<std::shared_ptr<AlertView>> out;
    for (auto& w : shown()) {
        // Listed in the order shown, skipping freed or dismissed alerts.
        if (auto a = w.lock(); a && a->visible_) out.push_back(a);
    }
    return out;
}

} // namespace ui
