#include "platform/render/ViewPainter.h"

#include "platform/render/ImagePainter.h"
#include "platform/render/Shapes.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextViewPainter.h"
#include "platform/render/WebPagePainter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render {

namespace {

const ui::Color kTint = ui::Color::rgba(0.0, 0.478, 1.0);

const auto roundedRect = &Shapes::roundedRect;
const auto setColor = &Shapes::setColor;

ui::Rect localRect(const ui::View& v) {
    ui::Rect b = v.presentationBounds();
    return {0, 0, b.width(), b.height()};
}

void paintLabel(cairo_t* cr, ui::Label& label) {
    ui::Rect box = localRect(label);
    TextLayout::draw(cr, label.text(), label.textStyle(box.width()), box);
}

void paintImageView(cairo_t* cr, ui::ImageView& view) {
    ImagePainter::draw(cr, view.currentImage(), localRect(view), view.contentMode());
}

void paintButton(cairo_t* cr, ui::Button& button) {
    ui::Rect box = localRect(button);
    auto background = button.currentBackgroundImage();
    if (background) {
        ImagePainter::draw(cr, background, box);
        if (button.isHighlighted() && button.adjustsImageWhenHighlighted())
            ImagePainter::darken(cr, background, box, 0.3);
        return;
    }
    if (button.buttonType() == ui::ButtonType::RoundedRect) {
        roundedRect(cr, box.insetBy(0.5, 0.5), 8);
        setColor(cr, button.isHighlighted() ? ui::Color::white(0.85) : ui::Color::white());
        cairo_fill_preserve(cr);
        setColor(cr, ui::Color::white(0.7));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void paintSlider(cairo_t* cr, ui::Slider& slider) {
    ui::Rect box = localRect(slider);
    auto thumb = slider.thumbImage();
    ui::Size thumbSize = thumb ? thumb->size() : ui::Size{28, 28};
    double range = slider.maximumValue() - slider.minimumValue();
    double t = range > 0 ? std::clamp((slider.value() - slider.minimumValue()) / range, 0.0, 1.0) : 0;
    double cx = thumbSize.width / 2 + t * std::max(0.0, box.width() - thumbSize.width);
    double cy = box.midY();

    auto track = [&](const std::shared_ptr<ui::Image>& image, double x0, double x1, ui::Color fallback) {
        if (x1 <= x0) return;
        if (image) {
            double h = image->size().height;
            ImagePainter::draw(cr, image, {x0, cy - h / 2, x1 - x0, h});
            return;
        }
        roundedRect(cr, {x0, cy - 1, x1 - x0, 2}, 1);
        setColor(cr, fallback);
        cairo_fill(cr);
    };
    track(slider.minimumTrackImage(), 0, cx, kTint);
    track(slider.maximumTrackImage(), cx, box.width(), ui::Color::white(0.72));

    ui::Rect thumbRect{cx - thumbSize.width / 2, cy - thumbSize.height / 2, thumbSize.width,
                       thumbSize.height};
    if (thumb) return ImagePainter::draw(cr, thumb, thumbRect);
    double r = thumbSize.width / 2;
    cairo_arc(cr, cx, cy + 1.5, r, 0, 2 * std::numbers::pi);
    setColor(cr, ui::Color::black().withAlpha(0.15));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * std::numbers::pi);
    setColor(cr, ui::Color::white());
    cairo_fill_preserve(cr);
    setColor(cr, ui::Color::white(0.8));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

void paintPageControl(cairo_t* cr, ui::PageControl& pc) {
    int n = pc.numberOfPages();
    if (n <= 0 || (n == 1 && pc.hidesForSinglePage())) return;
    ui::Rect box = localRect(pc);
    const double dot = 7, pitch = 16;
    double x = box.midX() - ((n - 1) * pitch) / 2;
    for (int i = 0; i < n; ++i, x += pitch) {
        bool current = i == pc.currentPage();
        ui::Color c = current ? pc.currentPageIndicatorTintColor().value_or(ui::Color::white())
                              : pc.pageIndicatorTintColor().value_or(ui::Color::white(1, 0.35));
        cairo_arc(cr, x, box.midY(), dot / 2, 0, 2 * std::numbers::pi);
        setColor(cr, c);
        cairo_fill(cr);
    }
}

void paintSpinner(cairo_t* cr, ui::ActivityIndicatorView& spinner) {
    if (!spinner.isAnimating() && spinner.hidesWhenStopped()) return;
    ui::Rect box = localRect(spinner);
    bool large = spinner.style() == ui::ActivityIndicatorStyle::WhiteLarge;
    double radius = std::min({large ? 18.5 : 10.0, box.width() / 2, box.height() / 2});
    ui::Color color = spinner.color().value_or(
        spinner.style() == ui::ActivityIndicatorStyle::Gray ? ui::Color::gray() : ui::Color::white());
    const int spokes = 12;
    cairo_save(cr);
    cairo_translate(cr, box.midX(), box.midY());
    cairo_rotate(cr, spinner.angle());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.2);
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is brightest; the tail fades.
        double a = -std::numbers::pi / 2 - i * 2 * std::numbers::pi / spokes;
        setColor(cr, color.withAlpha(color.a * (1.0 - 0.8 * i / spokes)));
        cairo_move_to(cr, std::cos(a) * radius * 0.5, std::sin(a) * radius * 0.5);
        cairo_line_to(cr, std::cos(a) * radius * 0.9, std::sin(a) * radius * 0.9);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

} // namespace

void ViewPainter::paintContent(cairo_t* cr, ui::View& view) {
    if (auto* b = dynamic_cast<ui::Button*>(&view)) return paintButton(cr, *b);
    if (auto* s = dynamic_cast<ui::Slider*>(&view)) return paintSlider(cr, *s);
    if (auto* p = dynamic_cast<ui::PageControl*>(&view)) return paintPageControl(cr, *p);
    if (auto* l = dynamic_cast<ui::Label*>(&view)) return paintLabel(cr, *l);
    if (auto* i = dynamic_cast<ui::ImageView*>(&view)) return paintImageView(cr, *i);
    if (auto* a = dynamic_cast<ui::ActivityIndicatorView*>(&view)) return paintSpinner(cr, *a);
    if (auto* w = dynamic_cast<ui::WebView*>(&view)) return WebPagePainter::paint(cr, *w);
    if (auto* t = dynamic_cast<ui::TextView*>(&view)) return TextViewPainter::paint(cr, *t);
}

} // namespace render
