#include "platform/render/ImagePainter.h"

#include "platform/ui/Image.h"

#include <algorithm>

namespace render {

namespace {

void paintPart(cairo_t* cr, cairo_surface_t* s, const ui::Rect& src, const ui::Rect& dst, double alpha) {
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
    cairo_set_source_surface(cr, s, -src.x(), -src.y());
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Nine parts: corners keep their size, edges stretch one way, the middle both.
void paintNineParts(cairo_t* cr, cairo_surface_t* s, const ui::Image& image, const ui::Rect& box,
                    double alpha) {
    ui::EdgeInsets caps = image.capInsets();
    double k = image.scale();
    double pw = image.pixelWidth(), ph = image.pixelHeight();
    // Caps larger than the box shrink together.
    double fx = std::min(1.0, box.width() / std::max(1e-9, caps.left + caps.right));
    double fy = std::min(1.0, box.height() / std::max(1e-9, caps.top + caps.bottom));
    double sx[4] = {0, caps.left * k, pw - caps.right * k, pw};
    double sy[4] = {0, caps.top * k, ph - caps.bottom * k, ph};
    double dx[4] = {box.x(), box.x() + caps.left * fx, box.maxX() - caps.right * fx, box.maxX()};
    double dy[4] = {box.y(), box.y() + caps.top * fy, box.maxY() - caps.bottom * fy, box.maxY()};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            paintPart(cr, s, {sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]},
                      {dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]}, alpha);
        }
    }
}

bool hasCaps(const ui::EdgeInsets& e) {
    return e.top > 0 || e.left > 0 || e.bottom > 0 || e.right > 0;
}

} // namespace

cairo_surface_t* ImagePainter::surfaceOf(const ui::Image& image) {
    if (auto cached = image.drawCache()) return static_cast<cairo_surface_t*>(cached.get());
    int w = image.pixelWidth(), h = image.pixelHeight();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
    cairo_surface_flush(s);
    uint8_t* out = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    const uint8_t* in = image.rgba().data();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x, in += 4) {
            uint32_t a = in[3];
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    image.setDrawCache(
        std::shared_ptr<void>(s, [](void* p) { cairo_surface_destroy(static_cast<cairo_surface_t*>(p)); }));
    return s;
}

ui::Rect ImagePainter::placement(ui::Size img, const ui::Rect& box, ui::ContentMode mode) {
    using M = ui::ContentMode;
    if (img.width <= 0 || img.height <= 0) return box;
    switch (mode) {
    case M::ScaleToFill:
    case M::Redraw:
        return box;
    case M::ScaleAspectFit:
    case M::ScaleAspectFill: {
        double fit = std::min(box.width() / img.width, box.height() / img.height);
        double fill = std::max(box.width() / img.width, box.height() / img.height);
        double k = mode == M::ScaleAspectFit ? fit : fill;
        double w = img.width * k, h = img.height * k;
        return {box.midX() - w / 2, box.midY() - h / 2, w, h};
    }
    default:
        break;
    }
    // Unscaled, placed by the mode's edges.
    double x = box.midX() - img.width / 2, y = box.midY() - img.height / 2;
    if (mode == M::Left || mode == M::TopLeft || mode == M::BottomLeft) x = box.x();
    if (mode == M::Right || mode == M::TopRight || mode == M::BottomRight) x = box.maxX() - img.width;
    if (mode == M::Top || mode == M::TopLeft || mode == M::TopRight) y = box.y();
    if (mode == M::Bottom || mode == M::BottomLeft || mode == M::BottomRight) y = box.maxY() - img.height;
    return {x, y, img.width, img.height};
}

void ImagePainter::draw(cairo_t* cr, const std::shared_ptr<ui::Image>& image, const ui::Rect& box,
                        ui::ContentMode mode, double alpha) {
    if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0 || alpha <= 0) return;
    cairo_surface_t* s = surfaceOf(*image);
    bool fills = mode == ui::ContentMode::ScaleToFill || mode == ui::ContentMode::Redraw;
    if (fills && hasCaps(image->capInsets())) return paintNineParts(cr, s, *image, box, alpha);
    ui::Rect where = placement(image->size(), box, mode);
    paintPart(cr, s, {0, 0, double(image->pixelWidth()), double(image->pixelHeight())}, where, alpha);
}

void ImagePainter::darken(cairo_t* cr, const std::shared_ptr<ui::Image>& image, const ui::Rect& box,
                          double amount) {
    if (!image) return;
    cairo_push_group(cr);
    draw(cr, image, box);
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0, 0, 0, amount);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

} // namespace render
