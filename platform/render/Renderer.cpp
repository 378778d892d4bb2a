#include "platform/render/Renderer.h"

#include "platform/core/Clock.h"
#include "platform/render/PangoTextMeasurer.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextLayout.h"
#include "platform/render/ViewPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace render {

namespace {

constexpr double kStatusBarHeight = 20;

bool hasColor(const std::optional<ui::Color>& c) {
    return c && c->a > 0;
}

// A soft shadow under the view's rounded rectangle: rings of falling
// opacity stand in for a blur of `radius` points.
void paintShadow(cairo_t* cr, const ui::Layer& layer, const ui::Rect& box) {
    double opacity = std::clamp(layer.shadowOpacity, 0.0, 1.0) * layer.shadowColor.a;
    if (opacity <= 0) return;
    ui::Rect at = box.offsetBy(layer.shadowOffset.width, layer.shadowOffset.height);
    int steps = std::clamp(int(std::ceil(layer.shadowRadius)), 1, 12);
    double spread = std::max(0.0, layer.shadowRadius);
    for (int i = steps; i >= 1; --i) {
        double grow = spread * i / steps - spread / 2;
        Shapes::roundedRect(cr, at.insetBy(-grow, -grow), layer.cornerRadius + std::max(0.0, grow));
        Shapes::setColor(cr, layer.shadowColor.withAlpha(opacity / steps));
        cairo_fill(cr);
    }
}

// Where the shadow's rings reach, in the view's local space.
ui::Rect shadowExtent(const ui::Layer& layer, const ui::Rect& box) {
    double spread = std::max(0.0, layer.shadowRadius);
    return box.offsetBy(layer.shadowOffset.width, layer.shadowOffset.height).insetBy(-spread, -spread);
}

// The device pixels that a rectangle of the current user space touches.
PixelRect deviceBox(cairo_t* cr, const ui::Rect& r) {
    double xs[4] = {r.minX(), r.maxX(), r.maxX(), r.minX()}, ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    return PixelRect::around(x0, y0, x1, y1);
}

// Clips `cr` to whole device pixels.
void clipToPixels(cairo_t* cr, const PixelRect& pixels) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, pixels.x0, pixels.y0, pixels.width(), pixels.height());
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

uint64_t mix(uint64_t h, const std::string& bytes) {
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Walks view trees as the screen shows them. Drawing, it paints the parts
// of views that lie in the areas asked for (the context is clipped to them),
// each view's own drawing clipped to its extent. Recording, it paints
// nothing and notes each view's fingerprint and extent instead.
class TreeWalk {
  public:
    TreeWalk(cairo_t* cr, std::vector<PixelRect> areas, const PixelRect& picture)
        : cr_(cr), areas_(std::move(areas)), clip_(picture) {}
    TreeWalk(cairo_t* cr, FrameRecord& record) : cr_(cr), record_(&record), clip_(record.screen()) {}

    // The view at its place in its superview's space, which the context's
    // user space is.
    void tree(ui::View& view) {
        if (view.isHidden()) return;
        double alpha = std::clamp(view.presentationAlpha(), 0.0, 1.0);
        if (alpha <= 0.01) return;
        view.layoutIfNeeded();
        ui::AffineTransform t = view.presentationTransform();
        if (std::abs(t.a * t.d - t.b * t.c) < 1e-9) return; // collapsed to nothing
        ui::Point c = view.presentationCenter();
        ui::Rect bounds = view.presentationBounds();

        cairo_save(cr_);
        cairo_translate(cr_, c.x, c.y);
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr_, &m);
        cairo_translate(cr_, -bounds.width() / 2, -bounds.height() / 2);
        body(view, bounds, alpha, true);
        cairo_restore(cr_);
    }

    // The view in the context's user space as it stands: shadow,
    // background, content, subviews and border, the group at `alpha`.
    void body(ui::View& view, const ui::Rect& bounds, double alpha, bool withShadow) {
        const ui::Layer& layer = view.layer();
        ui::Rect box{0, 0, bounds.width(), bounds.height()};
        PixelRect extent = ownExtent(view, box, withShadow).intersected(clip_);
        if (record_ && !extent.empty()) note(view, bounds, alpha, extent);
        bool paintOwn = !record_ && wanted(extent);

        if (paintOwn && withShadow && layer.shadowOpacity > 0) {
            cairo_save(cr_);
            clipToPixels(cr_, extent);
            paintShadow(cr_, layer, box);
            cairo_restore(cr_);
        }
        bool group = alpha < 1 && !record_;
        if (group) cairo_push_group(cr_);
        if (paintOwn) {
            cairo_save(cr_);
            clipToPixels(cr_, extent);
            if (auto bg = view.presentationBackgroundColor(); hasColor(bg)) {
                Shapes::roundedRect(cr_, box, layer.cornerRadius);
                Shapes::setColor(cr_, *bg);
                cairo_fill(cr_);
            }
            if (layer.masksToBounds) {
                Shapes::roundedRect(cr_, box, layer.cornerRadius);
                cairo_clip(cr_);
            }
            ViewPainter::paintContent(cr_, view);
            cairo_restore(cr_);
        }
        subviews(view, bounds, alpha);
        if (paintOwn && layer.borderWidth > 0 && layer.borderColor.a > 0) {
            cairo_save(cr_);
            clipToPixels(cr_, extent);
            double w = layer.borderWidth;
            Shapes::roundedRect(cr_, box.insetBy(w / 2, w / 2), std::max(0.0, layer.cornerRadius - w / 2));
            Shapes::setColor(cr_, layer.borderColor);
            cairo_set_line_width(cr_, w);
            cairo_stroke(cr_);
            cairo_restore(cr_);
        }
        if (group) {
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
    }

    // The status bar over everything: the time and a battery.
    void statusBar(double width) {
        ui::Rect bar{0, 0, width, kStatusBarHeight};
        auto parts = core::Clock::current().localNow();
        char time[8];
        std::snprintf(time, sizeof time, "%d:%02d", parts.hour, parts.minute);
        PixelRect pixels = deviceBox(cr_, bar).intersected(clip_);
        static const char key = 0; // the bar's place in the record
        if (record_) {
            Fingerprint f;
            f.add(std::string(time)).add(width);
            record_->add(&key, std::move(f), pixels);
            return;
        }
        if (!wanted(pixels)) return;
        TextStyle style;
        style.font = ui::Font::boldSystem(12);
        style.alignment = ui::TextAlignment::Center;
        TextLayout::draw(cr_, time, style, bar);
        Shapes::roundedRect(cr_, {width - 30.5, 6.5, 22, 9}, 2);
        cairo_set_line_width(cr_, 1);
        Shapes::setColor(cr_, ui::Color::black());
        cairo_stroke(cr_);
        cairo_rectangle(cr_, width - 29, 8, 17, 6);
        cairo_rectangle(cr_, width - 8, 9, 1.5, 4);
        cairo_fill(cr_);
    }

  private:
    void subviews(ui::View& view, const ui::Rect& bounds, double alpha) {
        const ui::Layer& layer = view.layer();
        ui::Rect box{0, 0, bounds.width(), bounds.height()};
        PixelRect clip = clip_;
        uint64_t context = context_;
        if (layer.masksToBounds) {
            clip_ = clip_.intersected(deviceBox(cr_, box));
            // Nothing below shows outside the box.
            if (clip_.empty() || (!record_ && !wanted(clip_))) {
                clip_ = clip, context_ = context;
                return;
            }
        }
        // What the subviews' pixels depend on besides themselves: the
        // clips and group opacities above them.
        if (layer.masksToBounds || alpha < 1) {
            Fingerprint f;
            cairo_matrix_t m;
            cairo_get_matrix(cr_, &m);
            f.add(m.xx).add(m.yx).add(m.xy).add(m.yy).add(m.x0).add(m.y0);
            f.add(box.size).add(layer.masksToBounds).add(layer.cornerRadius).add(alpha);
            context_ = mix(context_ ^ 0x9e3779b97f4a7c15ull, f.bytes());
        }
        cairo_save(cr_);
        if (layer.masksToBounds && !record_) {
            Shapes::roundedRect(cr_, box, layer.cornerRadius);
            cairo_clip(cr_);
        }
        cairo_translate(cr_, -bounds.x(), -bounds.y());
        // A copy: drawing lays views out, which may change the list.
        auto children = view.subviews();
        for (const auto& child : children)
            tree(*child);
        cairo_restore(cr_);
        clip_ = clip, context_ = context;
    }

    // The device pixels the view's own drawing (not its subviews') may cover.
    PixelRect ownExtent(ui::View& view, const ui::Rect& box, bool withShadow) {
        const ui::Layer& layer = view.layer();
        PixelRect pixels = deviceBox(cr_, box);
        ui::Rect content = ViewPainter::contentExtent(view, box);
        if (!content.isEmpty()) pixels = pixels.united(deviceBox(cr_, content));
        if (withShadow && layer.shadowOpacity > 0)
            pixels = pixels.united(deviceBox(cr_, shadowExtent(layer, box)));
        return pixels;
    }

    void note(ui::View& view, const ui::Rect& bounds, double alpha, const PixelRect& extent) {
        Fingerprint f = fingerprint(view, bounds, alpha);
        const auto& picture = f.picture();
        if (!picture) return record_->add(&view, std::move(f), extent);
        // The picture's pixels onto the screen's.
        ui::Rect place = f.picturePlace();
        cairo_matrix_t map;
        cairo_get_matrix(cr_, &map);
        cairo_matrix_translate(&map, place.x(), place.y());
        cairo_matrix_scale(&map, place.width() / picture->pixelWidth(),
                           place.height() / picture->pixelHeight());
        record_->add(&view, std::move(f), extent, &map);
    }

    Fingerprint fingerprint(ui::View& view, const ui::Rect& bounds, double alpha) {
        const ui::Layer& layer = view.layer();
        Fingerprint f;
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        f.add(m.xx).add(m.yx).add(m.xy).add(m.yy).add(m.x0).add(m.y0);
        f.add(context_).add(bounds).add(alpha).add(view.presentationBackgroundColor());
        f.add(layer.cornerRadius).add(layer.masksToBounds).add(layer.borderWidth).add(layer.borderColor);
        f.add(layer.shadowOpacity).add(layer.shadowRadius).add(layer.shadowOffset).add(layer.shadowColor);
        f.add(int(view.contentMode()));
        ViewPainter::describeContent(f, view);
        return f;
    }

    bool wanted(const PixelRect& pixels) const {
        return std::any_of(areas_.begin(), areas_.end(), [&](const auto& a) { return a.intersects(pixels); });
    }

    cairo_t* cr_;
    FrameRecord* record_ = nullptr;
    std::vector<PixelRect> areas_;
    PixelRect clip_;       // the device pixels the clips above leave
    uint64_t context_ = 0; // the clips and group opacities above
};

cairo_t* contextFor(const Surface& s) {
    cairo_t* cr = cairo_create(s.cairo());
    cairo_scale(cr, s.scale(), s.scale());
    return cr;
}

PixelRect pixelsOf(const Surface& s) {
    return {0, 0, s.width(), s.height()};
}

// The screen's picture: its size in points at its scale.
PixelRect screenPixels() {
    auto& screen = ui::Screen::main();
    double scale = screen.scale();
    ui::Rect bounds = screen.bounds();
    return {0, 0, std::max(1, int(std::lround(bounds.width() * scale))),
            std::max(1, int(std::lround(bounds.height() * scale)))};
}

// The application's windows back to front.
std::vector<std::shared_ptr<ui::Window>> windowsInOrder() {
    auto windows = ui::Application::shared().windows();
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return windows;
}

// Walks the whole screen: the windows, then the status bar when shown.
void walkScreen(TreeWalk& walk) {
    for (const auto& w : windowsInOrder())
        walk.tree(*w);
    if (!ui::Application::shared().isStatusBarHidden()) walk.statusBar(ui::Screen::main().bounds().width());
}

} // namespace

void Renderer::drawView(cairo_t* cr, const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    PixelRect all = PixelRect::around(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    TreeWalk(cr, {all}, all).tree(*view);
}

Surface Renderer::renderToSurface(const std::shared_ptr<ui::View>& view, double scale) {
    if (scale <= 0) scale = ui::Screen::main().scale();
    ui::Size size = view ? view->presentationBounds().size : ui::Size{};
    Surface surface(int(std::lround(size.width * scale)), int(std::lround(size.height * scale)), scale);
    if (!view || view->isHidden()) return surface;
    cairo_t* cr = contextFor(surface);
    // The root is drawn as it is, without its own position and transform.
    double alpha = std::clamp(view->presentationAlpha(), 0.0, 1.0);
    view->layoutIfNeeded();
    TreeWalk(cr, {pixelsOf(surface)}, pixelsOf(surface))
        .body(*view, view->presentationBounds(), alpha, false);
    cairo_destroy(cr);
    return surface;
}

bool Renderer::renderToPng(const std::shared_ptr<ui::View>& view, const std::filesystem::path& path,
                           double scale) {
    return renderToSurface(view, scale).writePng(path);
}

Surface Renderer::renderScreen() {
    Surface surface = screenSurface();
    renderScreen(surface, {pixelsOf(surface)});
    return surface;
}

Surface Renderer::screenSurface() {
    PixelRect pixels = screenPixels();
    return Surface(pixels.width(), pixels.height(), ui::Screen::main().scale());
}

void Renderer::renderScreen(Surface& into, const std::vector<PixelRect>& areas) {
    if (areas.empty()) return;
    cairo_t* cr = cairo_create(into.cairo());
    for (const auto& a : areas)
        cairo_rectangle(cr, a.x0, a.y0, a.width(), a.height());
    cairo_clip(cr);
    cairo_scale(cr, into.scale(), into.scale());
    // The screen behind every window is black, as on the phone.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    TreeWalk walk(cr, areas, pixelsOf(into));
    walkScreen(walk);
    cairo_destroy(cr);
}

FrameRecord Renderer::recordScreen() {
    // The walk needs the screen's scale and no pixels.
    Surface scratch(1, 1, ui::Screen::main().scale());
    FrameRecord record(screenPixels());
    cairo_t* cr = contextFor(scratch);
    TreeWalk walk(cr, record);
    walkScreen(walk);
    cairo_destroy(cr);
    return record;
}

bool Renderer::screenshotToPng(const std::filesystem::path& path) {
    return renderScreen().writePng(path);
}

void Renderer::installScreenshotHook() {
    ui::Application::setScreenshotHook([](const std::string& path) { return screenshotToPng(path); });
}

void Renderer::install() {
    installScreenshotHook();
    ui::TextMeasurer::install(std::make_shared<PangoTextMeasurer>());
}

} // namespace render
