#include "platform/render/Renderer.h"

#include "platform/core/Clock.h"
#include "platform/render/PangoTextMeasurer.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextLayout.h"
#include "platform/render/ViewPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace render {

namespace {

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

void drawTree(cairo_t* cr, ui::View& view);

// Background, content, subviews and border, in the view's local space.
void drawBody(cairo_t* cr, ui::View& view, const ui::Rect& bounds) {
    const ui::Layer& layer = view.layer();
    ui::Rect box{0, 0, bounds.width(), bounds.height()};
    if (auto bg = view.presentationBackgroundColor(); hasColor(bg)) {
        Shapes::roundedRect(cr, box, layer.cornerRadius);
        Shapes::setColor(cr, *bg);
        cairo_fill(cr);
    }
    cairo_save(cr);
    if (layer.masksToBounds) {
        Shapes::roundedRect(cr, box, layer.cornerRadius);
        cairo_clip(cr);
    }
    ViewPainter::paintContent(cr, view);
    cairo_translate(cr, -bounds.x(), -bounds.y());
    // A copy: drawing lays views out, which may change the list.
    auto children = view.subviews();
    for (const auto& child : children)
        drawTree(cr, *child);
    cairo_restore(cr);
    if (layer.borderWidth > 0 && layer.borderColor.a > 0) {
        double w = layer.borderWidth;
        Shapes::roundedRect(cr, box.insetBy(w / 2, w / 2), std::max(0.0, layer.cornerRadius - w / 2));
        Shapes::setColor(cr, layer.borderColor);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
}

void drawTree(cairo_t* cr, ui::View& view) {
    if (view.isHidden()) return;
    double alpha = std::clamp(view.presentationAlpha(), 0.0, 1.0);
    if (alpha <= 0.01) return;
    view.layoutIfNeeded();
    ui::Point c = view.presentationCenter();
    ui::Rect bounds = view.presentationBounds();
    ui::AffineTransform t = view.presentationTransform();

    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    if (std::abs(t.a * t.d - t.b * t.c) < 1e-9) {
        cairo_restore(cr);
        return; // collapsed to nothing
    }
    cairo_transform(cr, &m);
    cairo_translate(cr, -bounds.width() / 2, -bounds.height() / 2);

    if (view.layer().shadowOpacity > 0)
        paintShadow(cr, view.layer(), {0, 0, bounds.width(), bounds.height()});
    if (alpha < 1) cairo_push_group(cr);
    drawBody(cr, view, bounds);
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void drawStatusBar(cairo_t* cr, double width) {
    auto parts = core::Clock::current().localNow();
    char time[8];
    std::snprintf(time, sizeof time, "%d:%02d", parts.hour, parts.minute);
    TextStyle style;
    style.font = ui::Font::boldSystem(12);
    style.alignment = ui::TextAlignment::Center;
    TextLayout::draw(cr, time, style, {0, 0, width, 20});
    // Battery at the right.
    Shapes::roundedRect(cr, {width - 30.5, 6.5, 22, 9}, 2);
    cairo_set_line_width(cr, 1);
    Shapes::setColor(cr, ui::Color::black());
    cairo_stroke(cr);
    cairo_rectangle(cr, width - 29, 8, 17, 6);
    cairo_rectangle(cr, width - 8, 9, 1.5, 4);
    cairo_fill(cr);
}

cairo_t* contextFor(const Surface& s) {
    cairo_t* cr = cairo_create(s.cairo());
    cairo_scale(cr, s.scale(), s.scale());
    return cr;
}

} // namespace

void Renderer::drawView(cairo_t* cr, const std::shared_ptr<ui::View>& view) {
    if (view) drawTree(cr, *view);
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
    if (alpha < 1) cairo_push_group(cr);
    drawBody(cr, *view, view->presentationBounds());
    if (alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_destroy(cr);
    return surface;
}

bool Renderer::renderToPng(const std::shared_ptr<ui::View>& view, const std::filesystem::path& path,
                           double scale) {
    return renderToSurface(view, scale).writePng(path);
}

Surface Renderer::renderScreen() {
    auto& screen = ui::Screen::main();
    double scale = screen.scale();
    ui::Rect bounds = screen.bounds();
    Surface surface(int(std::lround(bounds.width() * scale)), int(std::lround(bounds.height() * scale)),
                    scale);
    cairo_t* cr = contextFor(surface);
    // The screen behind every window is black, as on the phone.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    auto windows = ui::Application::shared().windows();
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    for (const auto& w : windows)
        drawTree(cr, *w);
    if (!ui::Application::shared().isStatusBarHidden()) drawStatusBar(cr, bounds.width());
    cairo_destroy(cr);
    return surface;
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
