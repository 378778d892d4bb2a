#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class Button;
class Image;
class RadialButtonMenu;

// What a radial menu shows and where a choice goes. Items are numbered from 1.
class RadialButtonMenuDelegate {
  public:
    virtual ~RadialButtonMenuDelegate() = default;
    virtual int radialItemCount(RadialButtonMenu& menu) = 0;
    // The arc the items spread over, in degrees.
    virtual double radialArcSize(RadialButtonMenu& /*menu*/) { return 90; }
    // Distance of the items from the centre, in points.
    virtual double radialArcRadius(RadialButtonMenu& /*menu*/) { return 60; }
    virtual std::shared_ptr<Image> radialImageForIndex(RadialButtonMenu& menu, int index) = 0;
    virtual void radialDidSelectIndex(RadialButtonMenu& menu, int index) = 0;
};

// Buttons that fan out on an arc around a point. Shown over a container
// view, it covers the container: a tap on an item tells the delegate and
// closes the menu, a tap anywhere else just closes it. The arc opens
// towards the container's wider side, item 1 at its upper end.
class RadialButtonMenu : public View {
  public:
    static constexpr double kAnimationSeconds = 0.25;

    explicit RadialButtonMenu(std::weak_ptr<RadialButtonMenuDelegate> delegate = {});
    std::string className() const override { return "RadialButtonMenu"; }

    void setDelegate(std::weak_ptr<RadialButtonMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<RadialButtonMenuDelegate> delegate() const { return delegate_.lock(); }

    // Opens around the centre of `frame` (in `inView` coordinates; `fromView`
    // is the control that opened it, kept for reference).
    void showRadialMenu(const std::shared_ptr<View>& fromView, const Rect& frame,
                        const std::shared_ptr<View>& inView);
    void hideRadialMenu(bool animated = true);
    bool isOpen() const { return open_; }
    std::shared_ptr<View> fromView() const { return from_.lock(); }

    // The item buttons, item 1 first.
    const std::vector<std::shared_ptr<Button>>& itemButtons() const { return items_; }
    // Resting centre of item `index` (1-based), in the container's coordinates.
    Point itemCenter(int index) const;

    // Touches outside the items stop here; a finished one closes the menu.
    void touchesBegan(const Touches& /*touches*/) override {}
    void touchesMoved(const Touches& /*touches*/) override {}
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& /*touches*/) override {}

  private:
    void select(int index);
    void clearItems();

    std::weak_ptr<RadialButtonMenuDelegate> delegate_;
    std::weak_ptr<View> from_;
    std::vector<std::shared_ptr<Button>> items_;
    std::vector<Point> centers_;
    Point origin_;
    bool open_ = false;
};

} // namespace ui
