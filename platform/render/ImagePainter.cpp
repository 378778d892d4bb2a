#include "platform/render/ImagePainter.h"

#include "platform/ui/Image.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace render {

namespace {

// An image's pixels premultiplied for cairo, and copies of parts of it
// resampled to the pixel sizes they are drawn at: a picture drawn scaled the
// same way frame after frame is then copied, not filtered, each frame. A
// picture drawn on whole pixels is always resampled first and then laid over
// what is below, so that it looks the same whether its copy was kept or not.
class DrawnImage {
  public:
    explicit DrawnImage(cairo_surface_t* pixels) : pixels_(pixels) {}
    ~DrawnImage() {
        cairo_surface_destroy(pixels_);
        while (!copies_.empty())
            drop(copies_.begin());
    }
    DrawnImage(const DrawnImage&) = delete;
    DrawnImage& operator=(const DrawnImage&) = delete;

    cairo_surface_t* pixels() const { return pixels_; }

    // The part `source` (pixels) resampled to `width` x `height` pixels, a
    // new reference. Kept from the second time a size is asked for on, so
    // that the sizes an animation passes through are not kept.
    cairo_surface_t* resampled(const ui::Rect& source, int width, int height) {
        ++uses_;
        Key key{source, width, height};
        for (auto& copy : copies_)
            if (copy.key == key) {
                copy.lastUse = uses_;
                return cairo_surface_reference(copy.surface);
            }
        cairo_surface_t* surface = resample(key);
        auto seen = std::find(candidates_.begin(), candidates_.end(), key);
        if (seen == candidates_.end()) {
            if (candidates_.size() == kMostCopies) candidates_.erase(candidates_.begin());
            candidates_.push_back(key);
            return surface;
        }
        candidates_.erase(seen);
        size_t bytes = size_t(cairo_image_surface_get_stride(surface)) * size_t(key.height);
        while (!copies_.empty() && (copies_.size() == kMostCopies || keptBytes() + bytes > kMostKeptBytes))
            drop(std::min_element(copies_.begin(), copies_.end(),
                                  [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; }));
        // Past the budget the copy is made for this drawing only.
        if (keptBytes() + bytes > kMostKeptBytes) return surface;
        keptBytes() += bytes;
        copies_.push_back({key, cairo_surface_reference(surface), uses_, bytes});
        return surface;
    }

    // Sets `pixels`, moved so that `source`'s corner is at the user origin,
    // as the source of `cr`, with the filter and edges every drawing uses.
    static void setSource(cairo_t* cr, cairo_surface_t* pixels, const ui::Rect& source) {
        cairo_set_source_surface(cr, pixels, -source.x(), -source.y());
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    }

  private:
    // Nine parts of a stretchable image at two sizes fit.
    static constexpr size_t kMostCopies = 18;
    // Bytes of copies kept for all images together: a few screens' worth.
    static constexpr size_t kMostKeptBytes = 24u << 20;
    struct Key {
        ui::Rect source;
        int width = 0, height = 0;
        bool operator==(const Key&) const = default;
    };
    struct Copy {
        Key key;
        cairo_surface_t* surface;
        uint64_t lastUse;
        size_t bytes;
    };

    // Atomic: the last holder of an image may let it go on another thread.
    static std::atomic<size_t>& keptBytes() {
        static std::atomic<size_t> bytes{0};
        return bytes;
    }

    void drop(std::vector<Copy>::iterator copy) {
        keptBytes() -= copy->bytes;
        cairo_surface_destroy(copy->surface);
        copies_.erase(copy);
    }

    cairo_surface_t* resample(const Key& key) const {
        cairo_surface_t* surface =
            cairo_image_surface_create(cairo_image_surface_get_format(pixels_), key.width, key.height);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, key.width / key.source.width(), key.height / key.source.height());
        setSource(cr, pixels_, key.source);
        cairo_paint(cr);
        cairo_destroy(cr);
        return surface;
    }

    cairo_surface_t* pixels_;
    std::vector<Copy> copies_;
    // Sizes asked for once, oldest first.
    std::vector<Key> candidates_;
    uint64_t uses_ = 0;
};

DrawnImage& drawnImage(const ui::Image& image) {
    if (auto cached = image.drawCache()) return *static_cast<DrawnImage*>(cached.get());
    int w = image.pixelWidth(), h = image.pixelHeight();
    const auto& rgba = image.rgba();
    bool opaque = w > 0 && h > 0;
    for (size_t i = 3; opaque && i < rgba.size(); i += 4)
        opaque = rgba[i] == 255;
    // An opaque picture says so: cairo then copies it instead of blending it.
    cairo_surface_t* s = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                    std::max(w, 1), std::max(h, 1));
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
    auto drawn = std::make_shared<DrawnImage>(s);
    image.setDrawCache(drawn);
    return *drawn;
}

bool whole(double v) {
    return std::abs(v - std::round(v)) < 1e-6;
}

// Where `dst` (user space) lands in whole device pixels, when the user space
// is only scaled and moved and the edges fall on pixel edges.
std::optional<ui::Rect> pixelAligned(cairo_t* cr, const ui::Rect& dst) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return std::nullopt;
    double x0 = dst.x(), y0 = dst.y(), x1 = dst.maxX(), y1 = dst.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1)) return std::nullopt;
    return ui::Rect{std::round(x0), std::round(y0), std::round(x1) - std::round(x0),
                    std::round(y1) - std::round(y0)};
}

void paintPart(cairo_t* cr, DrawnImage& image, const ui::Rect& src, const ui::Rect& dst, double alpha) {
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_save(cr);
    auto pixels = pixelAligned(cr, dst);
    cairo_surface_t* copy = nullptr;
    if (pixels && (pixels->width() != src.width() || pixels->height() != src.height()))
        copy = image.resampled(src, int(pixels->width()), int(pixels->height()));
    if (copy) {
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, pixels->x(), pixels->y(), pixels->width(), pixels->height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, copy, pixels->x(), pixels->y());
        cairo_surface_destroy(copy); // the pattern holds it
    } else {
        cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
        cairo_clip(cr);
        cairo_translate(cr, dst.x(), dst.y());
        cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
        DrawnImage::setSource(cr, image.pixels(), src);
    }
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Nine parts: corners keep their size, edges stretch one way, the middle both.
void paintNineParts(cairo_t* cr, DrawnImage& s, const ui::Image& image, const ui::Rect& box, double alpha) {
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
    return drawnImage(image).pixels();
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
    DrawnImage& s = drawnImage(*image);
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
