/*
 * Button stores its title, title colour, shadow colour, image and background per state in maps
 * keyed by combined ControlState bits. lookup resolves a state by trying the exact key, then
 * Selected, then Normal. Every setter and every state change calls refresh. refresh pushes the
 * resolved values into an owned title Label and ImageView, attaches them as subviews once the
 * button is owned by a shared_ptr, and lays them out. setProperty maps layout-file keys, with an
 * optional state suffix, onto the same setters and passes unknown keys to Control.
 */
#include "platform/ui/Button.h"

#include "platform/ui/LayoutValues.h"
#include "platform/ui/NibImages.h"

#include <algorithm>

namespace ui {

// The label and image view exist from construction but are attached only later by refresh(),
// because weak_from_this is still empty here. System and RoundedRect start with a tinted normal
// colour, a faded highlighted colour and a grey disabled colour; other types get only a white
// normal colour.
Button::Button(ButtonType type) : type_(type) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::boldSystem(type == ButtonType::Custom ? 15 : 15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::Center);
    if (type == ButtonType::RoundedRect || type == ButtonType::System) {
        titleColors_[ControlState::Normal] = Color::rgba(0.0, 0.478, 1.0);
        titleColors_[ControlState::Highlighted] = Color::rgba(0.0, 0.478, 1.0, 0.3);
        titleColors_[ControlState::Disabled] = Color::white(0.5, 0.8);
    } else {
        titleColors_[ControlState::Normal] = Color::white();
    }
    setOpaque(false);
}

// Going through make_shared gives refresh() an owner, so the subviews are attached and laid out at
// once, which the constructor alone cannot do.
std::shared_ptr<Button> Button::withType(ButtonType type, const Rect& frame) {
    auto b = std::make_shared<Button>(type);
    b->setFrame(frame);
    b->refresh();
    return b;
}

// Example: for state Highlighted|Selected (5) with only Selected and Normal set, this returns the
// Selected value. Plain Highlighted (1) without its own key skips the Selected step and returns
// Normal. The result is nullopt only when even Normal has no entry.
template <class T> std::optional<T> Button::lookup(const std::map<uint32_t, T>& m, uint32_t state) {
    auto it = m.find(state);
    if (it != m.end()) return it->second;
    // Highlighted while selected falls back to selected, then to normal.
    if ((state & ControlState::Selected) && state != ControlState::Selected) {
        it = m.find(ControlState::Selected);
        if (it != m.end()) return it->second;
    }
    it = m.find(ControlState::Normal);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

// A nullopt erases the state's entry, so that state falls back through lookup again instead of
// showing an empty title; the other setters follow the same rule.
void Button::setTitle(const std::optional<std::string>& title, uint32_t state) {
    if (title)
        titles_[state] = *title;
    else
        titles_.erase(state);
    refresh();
}

void Button::setTitleColor(const std::optional<Color>& color, uint32_t state) {
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    refresh();
}

void Button::setTitleShadowColor(const std::optional<Color>& color, uint32_t state) {
    if (color)
        titleShadowColors_[state] = *color;
    else
        titleShadowColors_.erase(state);
    refresh();
}

void Button::setImage(std::shared_ptr<Image> image, uint32_t state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    refresh();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, uint32_t state) {
    if (image)
        backgrounds_[state] = std::move(image);
    else
        backgrounds_.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(uint32_t state) const {
    return lookup(titles_, state);
}
std::optional<Color> Button::titleColorForState(uint32_t state) const {
    return lookup(titleColors_, state);
}
// A missing entry gives nullptr; setImage never stores a null, so no stored null can reach this
// point.
std::shared_ptr<Image> Button::imageForState(uint32_t state) const {
    return lookup(images_, state).value_or(nullptr);
}
std::shared_ptr<Image> Button::backgroundImageForState(uint32_t state) const {
    return lookup(backgrounds_, state).value_or(nullptr);
}

// Falls back to white when no state, not even Normal, has a colour, for example after the normal
// colour was erased.
Color Button::currentTitleColor() const {
    return titleColorForState(state()).value_or(Color::white());
}

void Button::stateChanged() {
    refresh();
}

// Pushes the values resolved for the current state into the subviews. The superview check stops
// the subviews from being added again on every call. The owner check skips attaching while there
// is no shared_ptr yet.
void Button::refresh() {
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(lookup(titleShadowColors_, state()));
    imageView_->setImage(currentImage());
    // The title and image are drawn as subviews; they never take touches.
    if (titleLabel_->superview().get() != this && weak_from_this().lock()) {
        addSubview(imageView_);
        addSubview(titleLabel_);
    }
    setNeedsLayout();
    setNeedsDisplay();
    // Layout runs at once only when the button is owned; otherwise the needs-layout mark waits for
    // a later pass.
    if (weak_from_this().lock()) layoutSubviews();
}

// Example: content 100 wide, image 20 wide, title measured 120 wide. The room beside the image is
// 80, so the title is cut to 80 and the total is 100; a centred x then equals content.x. Fill
// alignment gives the whole content rect to the title and, if it has width, to the image.
void Button::layoutSubviews() {
    Rect content = contentInsets_.apply(bounds());
    Size img = imageSize(currentImage());
    // The title is measured as the renderer sets it; one too wide for the
    // room beside the image is cut to it (and drawn with an ellipsis).
    double room = std::max(0.0, content.width() - img.width);
    Size text = currentTitle().empty() ? Size{} : titleLabel_->sizeThatFits({room, 0});
    text.width = std::min(text.width, room);
    double total = img.width + text.width;
    double x = content.x() + (content.width() - total) / 2;
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Left) x = content.x();
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Right) x = content.maxX() - total;
    Rect imageRect(x, content.midY() - img.height / 2, img.width, img.height);
    Rect textRect(x + img.width, content.midY() - text.height / 2, text.width, text.height);
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill) {
        imageRect = img.width > 0 ? content : Rect{};
        textRect = content;
    }
    imageView_->setFrame(imageInsets_.apply(imageRect));
    titleLabel_->setFrame(titleInsets_.apply(textRect));
    // The subviews are hidden rather than removed, so they stay attached across state changes.
    imageView_->setHidden(!currentImage());
    titleLabel_->setHidden(currentTitle().empty());
}

// Places image and title side by side and adds the content insets, but never returns less than the
// current background image's size; title and image insets are not counted.
Size Button::sizeThatFits(Size size) const {
    Size img = imageSize(currentImage());
    Size bg = imageSize(currentBackgroundImage());
    Size text = currentTitle().empty() ? Size{} : titleLabel_->sizeThatFits(size);
    double w = img.width + text.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(img.height, text.height) + contentInsets_.top + contentInsets_.bottom;
    return {std::max(w, bg.width), std::max(h, bg.height)};
}

namespace {

// An empty suffix and "normal" both give Normal. Any other unknown suffix gives nullopt, so only
// the non-state keys below can match.
std::optional<uint32_t> stateFrom(const std::string& suffix) {
    if (suffix.empty() || suffix == "normal") return ControlState::Normal;
    if (suffix == "highlighted") return ControlState::Highlighted;
    if (suffix == "selected") return ControlState::Selected;
    if (suffix == "disabled") return ControlState::Disabled;
    return std::nullopt;
}

} // namespace

// A string title, image or background image with a known state suffix is applied. A bad
// titleColor, font or insets value returns false at once. A wrongly typed title or image value
// goes on to Control instead.
bool Button::setProperty(const std::string& key, const nlohmann::json& v) {
    // Per-state keys: "title", "title.highlighted", "image.selected", ...
    auto dot = key.find('.');
    std::string base = key.substr(0, dot);
    std::string suffix = dot == std::string::npos ? "" : key.substr(dot + 1);
    auto state = stateFrom(suffix);
    if (state) {
        if (base == "title" && v.is_string()) return setTitle(v.get<std::string>(), *state), true;
        if (base == "titleColor") {
            auto c = parseColor(v);
            return c ? (setTitleColor(c, *state), true) : false;
        }
        // If imageNamed yields null, setImage erases that state's entry.
        if (base == "image" && v.is_string()) return setImage(imageNamed(v.get<std::string>()), *state), true;
        if (base == "backgroundImage" && v.is_string()) {
            return setBackgroundImage(imageNamed(v.get<std::string>()), *state), true;
        }
    }
    if (key == "font") {
        auto f = parseFont(v);
        return f ? (titleLabel_->setFont(*f), refresh(), true) : false;
    }
    // Insets changes do not call refresh, so the new values take effect at the next layout pass.
    if (key == "imageEdgeInsets" || key == "titleEdgeInsets" || key == "contentEdgeInsets") {
        auto e = parseInsets(v);
        if (!e) return false;
        if (key == "imageEdgeInsets")
            imageInsets_ = *e;
        else if (key == "titleEdgeInsets")
            titleInsets_ = *e;
        else
            contentInsets_ = *e;
        return true;
    }
    if (key == "adjustsImageWhenHighlighted" && v.is_boolean())
        return adjustsWhenHighlighted_ = v.get<bool>(), true;
    if (key == "showsTouchWhenHighlighted" && v.is_boolean()) return showsTouch_ = v.get<bool>(), true;
    // Only "roundedRect" is recognised; any other string gives Custom. The title colours chosen in
    // the constructor stay as they were.
    if (key == "buttonType" && v.is_string()) {
        type_ = v.get<std::string>() == "roundedRect" ? ButtonType::RoundedRect : ButtonType::Custom;
        return true;
    }
    return Control::setProperty(key, v);
}

} // namespace ui
