#pragma once

#include "platform/render/Fingerprint.h"
#include "platform/render/PixelRect.h"

#include <cairo.h>

#include <vector>

namespace render {

// What one frame of the screen showed, view by view in drawing order: each
// drawn view's fingerprint (everything its own drawing depends on) and the
// pixels its own drawing may cover. Two records tell where their frames
// differ, so that only those parts are drawn again.
class FrameRecord {
  public:
    explicit FrameRecord(const PixelRect& screen = {}) : screen_(screen) {}

    // `pictureToDevice` maps the pixels of the fingerprint's picture to the
    // screen's, when it has one.
    void add(const void* view, Fingerprint fingerprint, const PixelRect& pixels,
             const cairo_matrix_t* pictureToDevice = nullptr);

    const PixelRect& screen() const { return screen_; }
    size_t size() const { return entries_.size(); }

    // Where the frame of `next` may differ from this one, as a few
    // rectangles on `next`'s screen (none when nothing changed). The whole
    // screen when the screen changed or views were drawn in another order.
    std::vector<PixelRect> changesTo(const FrameRecord& next) const;

  private:
    struct Entry {
        const void* view;
        Fingerprint fingerprint;
        PixelRect pixels;
        cairo_matrix_t pictureToDevice;
    };

    // Where `now` differs from `then`, the same view in two frames.
    static void changesOf(const Entry& then, const Entry& now, std::vector<PixelRect>& areas);

    PixelRect screen_;
    std::vector<Entry> entries_;
};

} // namespace render
