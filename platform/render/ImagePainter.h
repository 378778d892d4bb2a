#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <memory>

namespace ui {
class Image;
}

namespace render {

// Draws images with cairo. The converted (premultiplied) copy of an image's
// pixels is kept in the image's draw cache, with copies resampled to the
// pixel sizes it is drawn at again and again.
class ImagePainter {
  public:
    // Where an image of `imageSize` points lands in `box` for a content mode.
    static ui::Rect placement(ui::Size imageSize, const ui::Rect& box, ui::ContentMode mode);

    // Draws `image` into `box` (local coordinates) per `mode`; a resizable
    // image stretched to fill keeps its caps. `alpha` multiplies the image.
    static void draw(cairo_t* cr, const std::shared_ptr<ui::Image>& image, const ui::Rect& box,
                     ui::ContentMode mode = ui::ContentMode::ScaleToFill, double alpha = 1);

    // Darkens what `image` covers in `box` (a highlighted button's look).
    static void darken(cairo_t* cr, const std::shared_ptr<ui::Image>& image, const ui::Rect& box,
                       double amount);

    static cairo_surface_t* surfaceOf(const ui::Image& image);
};

} // namespace render
