#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace core {
class Timer;
}

namespace ui {

class ScrollView;
class PanGestureRecognizer;

// Told about scrolling; every call has an empty default.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// A view whose bounds origin (the content offset) moves over a larger
// content area. A drag moves the content; when it ends the content settles
// (onto the nearest page when paging) over a short time on the clock. While
// a drag or settle runs, the main run loop is in tracking mode.
class ScrollView : public View {
  public:
    static constexpr double animationDuration = 0.3;

    ScrollView();
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p) { setContentOffset(p, false); }
    // Animated: moves frame by frame over `animationDuration`, telling
    // didScroll each step and didEndScrollingAnimation at the end.
    void setContentOffset(Point p, bool animated);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets e) { inset_ = e; }
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool on) { paging_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceV_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceV_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceH_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceH_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsH_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
    bool showsVerticalScrollIndicator() const { return showsV_; }
    void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    double zoomScale() const { return zoom_; }
    void setZoomScale(double z) { zoom_ = z; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

    // The offset range the content can rest in.
    Point minimumOffset() const;
    Point maximumOffset() const;

    bool setProperty(const std::string& key, const nlohmann::json& value) override;

  protected:
    // Every change of the offset ends here; subclasses lay out after it.
    virtual void contentOffsetChanged() {}

  private:
    void applyOffset(Point p);
    void handlePan();
    void settle(Point target);
    void animateTo(Point target, bool decelerating);
    void stopAnimation();
    Point clamp(Point p) const;
    void setTrackingMode(bool on);

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets inset_;
    bool paging_ = false, bounces_ = true, bouncesZoom_ = true, alwaysBounceV_ = false,
         alwaysBounceH_ = false;
    bool scrollEnabled_ = true, showsH_ = true, showsV_ = true, scrollsToTop_ = true;
    double zoom_ = 1;
    bool tracking_ = false, dragging_ = false, decelerating_ = false;
    std::shared_ptr<PanGestureRecognizer> pan_;
    Point dragStart_;
    std::shared_ptr<core::Timer> animation_;
    uint64_t animationId_ = 0;
};

} // namespace ui
