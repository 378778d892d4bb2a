#pragma once

#include "platform/ui/View.h"
#include "platform/ui/components/ToastLog.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Image;
class ImageView;
class Label;

// Where a toast sits in the window.
namespace ToastGravity {
constexpr int Top = 1000001;
constexpr int Bottom = 1000002;
constexpr int Center = 1000003;
} // namespace ToastGravity

// Kinds of typed toast; each kind may have an image (setImageForType).
namespace ToastType {
constexpr int Warning = -99998;
} // namespace ToastType

// A short message over the key window: a dark rounded box with the text
// (and, for typed toasts, an image), shown for its duration on the clock and
// then removed. A new toast replaces the one on screen. Main thread; calls
// from other threads are moved to the main queue.
class ToastView : public View {
  public:
    static constexpr int kDefaultDurationMs = 2000;
    static constexpr int kDefaultGravity = ToastGravity::Bottom;

    // A gravity other than the three codes, or a duration <= 0, takes the default.
    static std::shared_ptr<ToastView> showToast(const std::string& text, int gravity = kDefaultGravity,
                                                int durationMs = kDefaultDurationMs);
    // A toast of a kind, with `image`, else the kind's image, at the default place and duration.
    static std::shared_ptr<ToastView> showTypedToast(const std::string& text, int type,
                                                     std::shared_ptr<Image> image = nullptr);
    static void setImageForType(int type, std::shared_ptr<Image> image);
    static std::shared_ptr<Image> imageForType(int type);

    // The toast on screen now, if any.
    static std::shared_ptr<ToastView> current();
    // Every toast this class showed since the start (or the last clearLog),
    // oldest first. ToastLog has these and the SDK's toasts.
    static std::vector<ToastRecord> log();
    static void clearLog();
    // No toast shown or typed images set: as at start.
    static void reset();

    std::string className() const override { return "ToastView"; }
    const ToastRecord& record() const { return record_; }
    const std::string& text() const { return record_.text; }
    int gravity() const { return record_.gravity; }
    int durationMs() const { return record_.durationMs; }
    std::shared_ptr<Label> textLabel() const { return label_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }
    void dismiss();

  private:
    static std::shared_ptr<ToastView> present(ToastRecord record, std::shared_ptr<Image> image);
    void build(const std::shared_ptr<Image>& image, double maxWidth);
    void place(const Rect& area);

    ToastRecord record_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ImageView> imageView_;
};

} // namespace ui
