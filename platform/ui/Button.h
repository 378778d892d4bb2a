/*
 * Declares Button, a Control that keeps its look in per-state maps and shows it through two owned
 * subviews, a title Label and an ImageView. It refreshes them whenever a value or the control
 * state changes.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Image;

enum class ButtonType { Custom, RoundedRect, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

// A push button with per-state title, title colour, image and background
// image. A state without its own value shows the normal state's.
class Button : public Control {
  public:
    explicit Button(ButtonType type = ButtonType::Custom);
    // The preferred way to make a button: the returned one already has its subviews attached and
    // laid out.
    static std::shared_ptr<Button> withType(ButtonType type, const Rect& frame = {});
    std::string className() const override { return "Button"; }
    ButtonType buttonType() const { return type_; }

    void setTitle(const std::optional<std::string>& title, uint32_t state = ControlState::Normal);
    void setTitleColor(const std::optional<Color>& color, uint32_t state = ControlState::Normal);
    void setTitleShadowColor(const std::optional<Color>& color, uint32_t state = ControlState::Normal);
    void setImage(std::shared_ptr<Image> image, uint32_t state = ControlState::Normal);
    void setBackgroundImage(std::shared_ptr<Image> image, uint32_t state = ControlState::Normal);

    std::optional<std::string> titleForState(uint32_t state) const;
    std::optional<Color> titleColorForState(uint32_t state) const;
    std::shared_ptr<Image> imageForState(uint32_t state) const;
    std::shared_ptr<Image> backgroundImageForState(uint32_t state) const;

    // With no title in any fallback state this reads as an empty string, which also hides the
    // label during layout.
    std::string currentTitle() const { return titleForState(state()).value_or(""); }
    Color currentTitleColor() const;
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Sub-views the renderer draws; their content follows the current state.
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    // The insets setters only store the value; nothing is laid out again until the next layout
    // pass.
    void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; }
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    // These flags are stored and returned; Button's own layout and refresh do not read them.
    void setAdjustsImageWhenHighlighted(bool on) { adjustsWhenHighlighted_ = on; }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on) { adjustsWhenDisabled_ = on; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    // Running refresh on a move attaches the subviews for a button made without withType that is
    // now owned.
    void didMoveToSuperview() override { refresh(); }
    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  protected:
    // Control calls this on each real change to enabled, selected or highlighted; it re-resolves
    // the shown title, colours and image.
    void stateChanged() override;

  private:
    // Resolves a state key through the exact, then Selected, then Normal fallback.
    template <class T> static std::optional<T> lookup(const std::map<uint32_t, T>& m, uint32_t state);
    void refresh();

    ButtonType type_;
    // Keyed by combined ControlState bits, so Highlighted|Selected can hold a value of its own.
    std::map<uint32_t, std::string> titles_;
    std::map<uint32_t, Color> titleColors_, titleShadowColors_;
    std::map<uint32_t, std::shared_ptr<Image>> images_, backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsWhenHighlighted_ = true, adjustsWhenDisabled_ = true, showsTouch_ = false;
};

} // namespace ui
