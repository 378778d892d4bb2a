#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;
class ViewController;
class GestureRecognizer;
struct AnimationGroup;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// Options of block animations (bit values as on the phone).
namespace AnimationOption {
constexpr uint32_t AllowUserInteraction = 1 << 1;
constexpr uint32_t BeginFromCurrentState = 1 << 2;
constexpr uint32_t Repeat = 1 << 3;
constexpr uint32_t Autoreverse = 1 << 4;
constexpr uint32_t CurveEaseInOut = 0 << 16;
constexpr uint32_t CurveEaseIn = 1 << 16;
constexpr uint32_t CurveEaseOut = 2 << 16;
constexpr uint32_t CurveLinear = 3 << 16;
} // namespace AnimationOption

// How a view follows a change of its superview's size (bit values as on the
// phone). A flexible part takes a share of the change; with none flexible
// along an axis the view keeps its place from the top-left corner.
namespace Autoresizing {
constexpr uint32_t None = 0;
constexpr uint32_t FlexibleLeftMargin = 1 << 0;
constexpr uint32_t FlexibleWidth = 1 << 1;
constexpr uint32_t FlexibleRightMargin = 1 << 2;
constexpr uint32_t FlexibleTopMargin = 1 << 3;
constexpr uint32_t FlexibleHeight = 1 << 4;
constexpr uint32_t FlexibleBottomMargin = 1 << 5;
constexpr uint32_t All = (1 << 6) - 1;
} // namespace Autoresizing

// Receives the did-stop of a named animation (the delegate of
// beginAnimations/commitAnimations).
class AnimationDelegate {
  public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStop(const std::string& name, bool finished, void* context) = 0;
};

// One animated property: it moves from `from` to `to` over its group's
// duration on the clock.
template <class T> struct PropertyAnimation {
    T from{}, to{};
    std::shared_ptr<AnimationGroup> group;
};

// A rectangle on screen with subviews, the toolkit's basic element. Held by
// shared_ptr; the superview reference is weak. Property setters change the
// model value at once; inside an animation the on-screen (presentation)
// value follows over the animation's duration on the clock.
class View : public Responder, public std::enable_shared_from_this<View> {
  public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    template <class T = View> static std::shared_ptr<T> make(const Rect& frame = {}) {
        auto v = std::make_shared<T>();
        v->setFrame(frame);
        return v;
    }

    // Class name as written in layout files ("View", "Button", ...).
    virtual std::string className() const { return "View"; }

    // Geometry. frame is derived from center, bounds size and transform.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& t);

    // Appearance.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    std::optional<Color> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool clip) { layer_->masksToBounds = clip; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    Layer& layer() { return *layer_; }
    const Layer& layer() const { return *layer_; }

    // Resizing rules (Autoresizing bits), applied when the superview's bounds
    // change size while the superview autoresizes its subviews (the default).
    uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(uint32_t mask) { autoresizingMask_ = mask & Autoresizing::All; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // Moves and sizes this view by its mask for a superview that was
    // `oldSize` and is now its current size.
    void resizeWithOldSuperviewSize(Size oldSize);

    // On-screen values (equal to the model values when nothing animates).
    Rect presentationFrame() const;
    Rect presentationBounds() const;
    Point presentationCenter() const;
    double presentationAlpha() const;
    AffineTransform presentationTransform() const;
    std::optional<Color> presentationBackgroundColor() const;
    bool hasRunningAnimations() const;

    // Interaction and identity.
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool on) { userInteraction_ = on; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool on) { multipleTouch_ = on; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool on) { exclusiveTouch_ = on; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Name of the outlet a layout file connected this view to ("" if none).
    const std::string& outletName() const { return outletName_; }
    void setOutletName(const std::string& name) { outletName_ = name; }

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviews(size_t a, size_t b);
    virtual void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    // Self first, then subviews depth-first in order.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<View> viewWithOutlet(const std::string& name);
    virtual std::shared_ptr<Window> window() const;

    // Overridable hooks around hierarchy changes.
    virtual void willMoveToSuperview(const std::shared_ptr<View>& /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<Window>& /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& /*subview*/) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>& /*subview*/) {}
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();
    void setNeedsDisplay() { ++displayVersion_; }
    uint64_t displayVersion() const { return displayVersion_; }
    virtual Size sizeThatFits(Size /*size*/) const { return bounds_.size; }
    void sizeToFit();

    // Coordinates. A null view means the window (screen) coordinates.
    Point convertPointTo(Point p, const std::shared_ptr<const View>& view) const;
    Point convertPointFrom(Point p, const std::shared_ptr<const View>& view) const;
    Rect convertRectTo(const Rect& r, const std::shared_ptr<const View>& view) const;
    Rect convertRectFrom(const Rect& r, const std::shared_ptr<const View>& view) const;
    // Maps a point in this view's bounds to the superview's coordinates.
    Point pointToSuperview(Point p) const;
    Point pointFromSuperview(Point p) const;

    // Hit testing: the deepest visible, interactive view under `p` (in this
    // view's coordinates), front-most subviews first.
    virtual std::shared_ptr<View> hitTest(Point p);
    virtual bool pointInside(Point p) const;

    // Gesture recognizers, in the order added.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // The controller whose root view this is (set by ViewController).
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
    void setViewController(const std::weak_ptr<ViewController>& vc) { controller_ = vc; }
    Responder* nextResponder() const override;

    // Applies one layout-file property; false if the key is unknown or the
    // value has the wrong type.
    virtual bool setProperty(const std::string& key, const nlohmann::json& value);

    // Named animations (beginAnimations/commitAnimations). They nest; the
    // settings apply to the innermost open one.
    static void beginAnimations(const std::string& name, void* context = nullptr);
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool on);
    static void setAnimationBeginsFromCurrentState(bool on);
    static void setAnimationDelegate(std::weak_ptr<AnimationDelegate> delegate);
    // The did-stop "selector": called after the animation with its name,
    // finished flag and context, but only while the delegate lives. Without
    // one, the delegate's `animationDidStop` is called.
    static void setAnimationDidStopSelector(
        std::function<void(const std::string& name, bool finished, void* context)> selector);
    static void commitAnimations();
    static void setAnimationsEnabled(bool on);
    static bool areAnimationsEnabled();

    // Block animations: `animations` runs at once; the property changes it
    // makes animate; `completion(finished)` runs after delay + duration.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void animateWithDuration(double duration, double delay, uint32_t options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void performWithoutAnimation(const std::function<void()>& changes);

    // Stops this view's property animations: values jump to the model and
    // their did-stop/completion is called with finished = false.
    void removeAllAnimations();

    // Touch handling default: pass up the responder chain.
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

  protected:
    // For subclasses whose own content changes on a hierarchy event.
    void notifyMovedToWindow(const std::shared_ptr<Window>& newWindow);

  private:
    template <class T> using Anim = std::optional<PropertyAnimation<T>>;
    template <class T> T presented(const Anim<T>& anim, const T& model) const;
    template <class T> void animateProperty(Anim<T>& anim, const T& from, const T& to);
    void detachFromSuperview(bool notify);

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool opaque_ = true;
    std::optional<Color> background_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    uint32_t autoresizingMask_ = Autoresizing::None;
    bool autoresizesSubviews_ = true;
    std::shared_ptr<Layer> layer_;

    mutable Anim<Point> centerAnim_;
    mutable Anim<Rect> boundsAnim_;
    mutable Anim<double> alphaAnim_;
    mutable Anim<AffineTransform> transformAnim_;
    mutable Anim<Color> colorAnim_;

    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = true;
    uint64_t displayVersion_ = 0;
    int tag_ = 0;
    std::string outletName_;

    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    std::weak_ptr<ViewController> controller_;
};

} // namespace ui
