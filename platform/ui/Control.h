#pragma once

#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// Control events (bit values as on the phone).
namespace ControlEvent {
constexpr uint32_t TouchDown = 1 << 0;
constexpr uint32_t TouchDownRepeat = 1 << 1;
constexpr uint32_t TouchDragInside = 1 << 2;
constexpr uint32_t TouchDragOutside = 1 << 3;
constexpr uint32_t TouchDragEnter = 1 << 4;
constexpr uint32_t TouchDragExit = 1 << 5;
constexpr uint32_t TouchUpInside = 1 << 6;
constexpr uint32_t TouchUpOutside = 1 << 7;
constexpr uint32_t TouchCancel = 1 << 8;
constexpr uint32_t ValueChanged = 1 << 12;
constexpr uint32_t AllTouchEvents = 0x00000FFF;
constexpr uint32_t AllEvents = 0xFFFFFFFF;
// Event named in a layout file ("touchUpInside", "valueChanged", ...); 0 if unknown.
uint32_t fromName(const std::string& name);
} // namespace ControlEvent

// Control states; a state key combines them (Highlighted | Selected).
namespace ControlState {
constexpr uint32_t Normal = 0;
constexpr uint32_t Highlighted = 1 << 0;
constexpr uint32_t Disabled = 1 << 1;
constexpr uint32_t Selected = 1 << 2;
} // namespace ControlState

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into control events and sends them to targets.
class Control : public View {
  public:
    using Handler = std::function<void(Control& sender)>;

    std::string className() const override { return "Control"; }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool on);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on);
    uint32_t state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; }

    // Adds `handler` for `events` under (target, action). Adding the same
    // target and action for an event it already has changes nothing, so the
    // action fires once. An expired target's actions are skipped; a null
    // target always fires.
    void addTarget(const std::weak_ptr<const void>& target, const std::string& action, Handler handler,
                   uint32_t events);
    void addTarget(const std::weak_ptr<const void>& target, const std::string& action,
                   std::function<void()> handler, uint32_t events);
    // Removes (target, action) for `events`; an empty action removes every
    // action of the target; a null target removes all targets.
    void removeTarget(const std::weak_ptr<const void>& target, const std::string& action, uint32_t events);
    std::vector<std::string> actionsForTarget(const std::weak_ptr<const void>& target, uint32_t event) const;
    uint32_t allControlEvents() const;
    // Whether any target has `action` for any event.
    bool sendsAction(const std::string& action) const;
    size_t actionCount() const { return actions_.size(); }

    // Sends the actions registered for any of `events`, in the order added.
    void sendActionsForControlEvents(uint32_t events);

    // Tracking hooks (per touch), overridable as on the phone.
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch& touch);
    virtual void cancelTracking();

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  protected:
    virtual void stateChanged() {}
    // The area in which a drag still counts as inside (the bounds grown by 70 points, as the phone does).
    bool touchCountsInside(const Touch& touch);

  private:
    struct Action {
        std::weak_ptr<const void> target;
        const void* targetId;
        bool hasTarget;
        std::string action;
        uint32_t events;
        Handler handler;
    };
    std::vector<Action> actions_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
    bool tracking_ = false, touchInside_ = false, trackingTouch_ = false;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

} // namespace ui
