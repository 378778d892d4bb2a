#pragma once
#include "platform/ui/Geometry.h"
#include <memory>
#include <string>

namespace ui {
class Button;
}
class TolvekSDKToolsToastDelegate;
class TolvekSDKToolsToastSettings;

// The SDK's own short notice: a dark rounded box with white text that fades
// in over the application's first window, stays for its duration and fades
// out. A new toast removes the box of any earlier one. Callers keep no
// reference: the toast lives while one of its timers is pending. Main thread.
class TolvekSDKToolsToast : public std::enable_shared_from_this<TolvekSDKToolsToast> {
  public:
    static constexpr int kGravityTop = 1000001;
    static constexpr int kGravityBottom = 1000002;
    static constexpr int kGravityCenter = 1000003;
    // The type `show` passes: no image.
    static constexpr int kTypeNone = -99996;
    // Tag of a toast's box in the window.
    static constexpr int kTag = 6984678;

    static std::shared_ptr<TolvekSDKToolsToast> makeText(const std::string& text);
    explicit TolvekSDKToolsToast(const std::string& text) : text_(text) {}

    // The setters work on the toast's own settings and return the toast.
    std::shared_ptr<TolvekSDKToolsToast> setDuration(int milliseconds);
    std::shared_ptr<TolvekSDKToolsToast> setGravity(int gravity);
    std::shared_ptr<TolvekSDKToolsToast> setGravityOffsetLeftOffsetTop(int gravity, int left, int top);
    std::shared_ptr<TolvekSDKToolsToast> setPostion(ui::Point position);
    // The toast's own settings: a copy of the shared ones, made at the first call.
    std::shared_ptr<TolvekSDKToolsToastSettings> theSettings();

    void show();
    void show(int type);
    void hideToast();
    void removeToast();
    void ToastClose();

    // Origin (0, 0) and the size of the key window's root view.
    static ui::Rect getCurrentScreenRect();
    static ui::Rect _toastFrameForImageSizeWithLocationAndTextSize(ui::Size image, int location,
                                                                   ui::Size text);
    ui::Rect _frameForImageInToastFrame(int type, const ui::Rect& toastFrame) const;

    const std::string& text() const { return text_; }
    int offsetLeft() const { return offsetLeft_; }
    int offsetTop() const { return offsetTop_; }
    std::shared_ptr<ui::Button> view() const { return view_; }
    std::shared_ptr<TolvekSDKToolsToastDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<TolvekSDKToolsToastDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

  private:
    std::shared_ptr<TolvekSDKToolsToastSettings> currentSettings() const;
    ui::Point centerFor(int gravity, ui::Point position, ui::Size screen, int orientation, bool inRange,
                        double& rotation) const;

    std::shared_ptr<TolvekSDKToolsToastSettings> _settings;
    int offsetLeft_ = 0, offsetTop_ = 0;
    std::string text_;
    std::shared_ptr<ui::Button> view_;
    std::shared_ptr<TolvekSDKToolsToastDelegate> delegate_;
};
