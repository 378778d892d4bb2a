/*
 * Dispatches a view to the painting, fingerprinting and extent code for its kind. visitKind tries
 * the concrete classes in a fixed order and calls a generic lambda once with the first match, so
 * overload resolution on that static type picks the paint, describe or extent below. paintContent
 * draws in local coordinates sized from presentation bounds; describeContent feeds a Fingerprint
 * with the inputs the matching paint reads besides size; contentExtent gives the rectangle that
 * paint may touch. Plain views get no drawing, no fingerprint data and a default-constructed
 * extent.
 */
#include "platform/render/ViewPainter.h"

#include "platform/render/Fingerprint.h"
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

// Blue used for a slider's minimum track when it has no image.
const ui::Color kTint = ui::Color::rgba(0.0, 0.478, 1.0);

const auto roundedRect = &Shapes::roundedRect;
const auto setColor = &Shapes::setColor;

// The presentation size placed at the origin, so content follows a size animation in flight.
ui::Rect localRect(const ui::View& v) {
    ui::Rect b = v.presentationBounds();
    return {0, 0, b.width(), b.height()};
}

void paint(cairo_t* cr, ui::Label& label) {
    ui::Rect box = localRect(label);
    TextLayout::draw(cr, label.text(), label.textStyle(box.width()), box);
}

void paint(cairo_t* cr, ui::ImageView& view) {
    ImagePainter::draw(cr, view.currentImage(), localRect(view), view.contentMode());
}

void paint(cairo_t* cr, ui::Button& button) {
    ui::Rect box = localRect(button);
    auto background = button.currentBackgroundImage();
    // A background image replaces the drawn bezel; while highlighted it is darkened by 0.3 if the
    // button allows that.
    if (background) {
        ImagePainter::draw(cr, background, box);
        if (button.isHighlighted() && button.adjustsImageWhenHighlighted())
            ImagePainter::darken(cr, background, box, 0.3);
        return;
    }
    // Inset by half a point so the 1-point stroke lies wholly inside the box; other button types
    // draw no bezel here.
    if (button.buttonType() == ui::ButtonType::RoundedRect) {
        roundedRect(cr, box.insetBy(0.5, 0.5), 8);
        setColor(cr, button.isHighlighted() ? ui::Color::white(0.85) : ui::Color::white());
        cairo_fill_preserve(cr);
        setColor(cr, ui::Color::white(0.7));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void paint(cairo_t* cr, ui::Slider& slider) {
    ui::Rect box = localRect(slider);
    auto thumb = slider.thumbImage();
    ui::Size thumbSize = thumb ? thumb->size() : ui::Size{28, 28};
    double range = slider.maximumValue() - slider.minimumValue();
    // Position along the range: min 0, max 10, value 2.5 gives 0.25; values outside the range are
    // clamped, and an empty or inverted range gives 0.
    double t = range > 0 ? std::clamp((slider.value() - slider.minimumValue()) / range, 0.0, 1.0) : 0;
    // The thumb centre runs from half a thumb in from each end: box 228 wide, thumb 28, t 0.25
    // gives 14 + 0.25 * 200 = 64.
    double cx = thumbSize.width / 2 + t * std::max(0.0, box.width() - thumbSize.width);
    double cy = box.midY();

    // Draws the track between x0 and x1 at its image's own height, centred on the slider; an empty
    // span draws nothing.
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
    // The default thumb: a faint disc 1.5 points lower as its shadow, then a white disc with a
    // thin grey rim.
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

void paint(cairo_t* cr, ui::PageControl& pc) {
    int n = pc.numberOfPages();
    // Nothing is drawn with no pages, or with one page when the control hides for a single page.
    if (n <= 0 || (n == 1 && pc.hidesForSinglePage())) return;
    ui::Rect box = localRect(pc);
    const double dot = ui::PageControl::kDotSize, pitch = ui::PageControl::kDotPitch;
    // Dots are centred on the box: three dots put the first at midX - pitch and the last at midX +
    // pitch.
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

void paint(cairo_t* cr, ui::ActivityIndicatorView& spinner) {
    // A stopped spinner that does not hide is still drawn, frozen at its angle.
    if (!spinner.isAnimating() && spinner.hidesWhenStopped()) return;
    ui::Rect box = localRect(spinner);
    bool large = spinner.style() == ui::ActivityIndicatorStyle::WhiteLarge;
    // 18.5 for the large style and 10 otherwise, capped so the spokes fit the box.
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
        // Each spoke runs from half the radius to nine tenths of it, its width a fifth of the
        // radius.
        cairo_move_to(cr, std::cos(a) * radius * 0.5, std::sin(a) * radius * 0.5);
        cairo_line_to(cr, std::cos(a) * radius * 0.9, std::sin(a) * radius * 0.9);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paint(cairo_t* cr, ui::WebView& view) {
    WebPagePainter::paint(cr, view);
}

void paint(cairo_t* cr, ui::TextView& view) {
    TextViewPainter::paint(cr, view);
}

// What each kind's drawing depends on besides the view's size (the
// painters above read exactly these).
void describe(Fingerprint& f, ui::Label& label) {
    // Taken at width 0, with the fitting settings added separately, so the fingerprint does not
    // depend on the box width.
    ui::TextStyle s = label.textStyle(0);
    f.add(label.text()).add(s.font).add(s.color).add(int(s.alignment)).add(s.numberOfLines);
    f.add(int(s.lineBreak)).add(s.shadowColor).add(s.shadowOffset);
    // The flag tells a missing outline from one whose colour and width hash alike.
    f.add(s.outline.has_value());
    if (s.outline) f.add(s.outline->color).add(s.outline->width);
    for (const auto& run : s.runs)
        f.add(uint64_t(run.location)).add(uint64_t(run.length)).add(run.color).add(run.font);
    f.add(label.adjustsFontSizeToFitWidth()).add(label.minimumFontSize());
}

void describe(Fingerprint& f, ui::ImageView& view) {
    auto image = view.currentImage();
    // With no image or an empty one, only the image itself is recorded.
    if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0) return void(f.add(image));
    ui::Rect box = localRect(view);
    bool stretched =
        view.contentMode() == ui::ContentMode::ScaleToFill || view.contentMode() == ui::ContentMode::Redraw;
    ui::EdgeInsets caps = image->capInsets();
    // A stretchable picture is laid in parts, not at one place.
    if (stretched && (caps.top > 0 || caps.left > 0 || caps.bottom > 0 || caps.right > 0))
        return void(f.add(image));
    // Records the picture with the rectangle it is placed in, so a change of content mode shows as
    // a change.
    f.addPicture(image, ImagePainter::placement(image->size(), box, view.contentMode()));
}

void describe(Fingerprint& f, ui::Button& button) {
    f.add(button.currentBackgroundImage()).add(button.isHighlighted());
    f.add(button.adjustsImageWhenHighlighted()).add(int(button.buttonType()));
}

void describe(Fingerprint& f, ui::Slider& slider) {
    f.add(slider.value()).add(slider.minimumValue()).add(slider.maximumValue());
    f.add(slider.thumbImage()).add(slider.minimumTrackImage()).add(slider.maximumTrackImage());
}

void describe(Fingerprint& f, ui::PageControl& pc) {
    f.add(pc.numberOfPages()).add(pc.currentPage()).add(pc.hidesForSinglePage());
    f.add(pc.pageIndicatorTintColor()).add(pc.currentPageIndicatorTintColor());
}

void describe(Fingerprint& f, ui::ActivityIndicatorView& spinner) {
    f.add(spinner.isAnimating()).add(spinner.hidesWhenStopped()).add(int(spinner.style()));
    f.add(spinner.color()).add(spinner.angle());
}

void describe(Fingerprint& f, ui::WebView& view) {
    f.add(view.currentURL()).add(view.html()).add(view.isLoading());
    // The last request's URL, or an empty string when there are none.
    f.add(view.requests().empty() ? std::string() : view.requests().back().url);
}

// The text with its composition, the caret and the scroll, and whether the
// view has the focus (the caret is drawn only then).
void describe(Fingerprint& f, ui::TextView& view) {
    f.add(view.displayedText()).add(uint64_t(view.displayedCaret())).add(view.placeholder());
    f.add(view.font()).add(view.textColor()).add(view.contentOffset()).add(view.isFirstResponder());
    f.add(uint64_t(view.markedText().size())).add(view.textRect());
}

// Where each kind may draw beyond its rectangle `box`.
ui::Rect extent(ui::Label& label, const ui::Rect& box) {
    // Set text is centred on the box and may stand out of it a line's
    // height; outlines and shadows reach further.
    ui::TextStyle s = label.textStyle(0);
    // The band grows vertically by the larger of the box height and twice the font size, plus
    // outline and shadow offset: box 20, font 17, shadow height 1 give 35 above and below.
    double reach = std::max(box.height(), s.font.size * 2) + (s.outline ? s.outline->width : 0) +
                   std::abs(s.shadowOffset.height);
    double side = 2 + (s.outline ? s.outline->width : 0) + std::abs(s.shadowOffset.width);
    return box.insetBy(-side, -reach);
}

ui::Rect extent(ui::ImageView& view, const ui::Rect& box) {
    auto image = view.currentImage();
    if (!image) return box;
    // The rectangle ImagePainter::placement gives for the content mode, not the box.
    return ImagePainter::placement(image->size(), box, view.contentMode());
}

ui::Rect extent(ui::Slider& slider, const ui::Rect& box) {
    double tall = 28;
    for (const auto& image : {slider.thumbImage(), slider.minimumTrackImage(), slider.maximumTrackImage()})
        if (image) tall = std::max(tall, image->size().height);
    // Full width, and tall enough for the tallest of the images (at least 28) with 2 points spare
    // above and below, which covers the default thumb's lowered shadow.
    return {box.x(), box.midY() - tall / 2 - 2, box.width(), tall + 4};
}

ui::Rect extent(ui::PageControl& pc, const ui::Rect& box) {
    // Five pages give 4 * 16 + 8 = 72 points wide and 8 tall, centred on the box.
    double span = std::max(0, pc.numberOfPages() - 1) * 16 + 8;
    return {box.midX() - span / 2, box.midY() - 4, span, 8};
}

// Every other kind keeps its drawing within its box.
template <class Kind> ui::Rect extent(Kind&, const ui::Rect& box) {
    return box;
}

// Calls `visit` with the view as the most specific kind that draws content
// of its own; not at all for plain views.
template <class Visit> void visitKind(ui::View& view, Visit&& visit) {
    // The first matching cast wins, so a view of more than one listed class is handled as the
    // earlier one.
    if (auto* b = dynamic_cast<ui::Button*>(&view)) return visit(*b);
    if (auto* s = dynamic_cast<ui::Slider*>(&view)) return visit(*s);
    if (auto* p = dynamic_cast<ui::PageControl*>(&view)) return visit(*p);
    if (auto* l = dynamic_cast<ui::Label*>(&view)) return visit(*l);
    if (auto* i = dynamic_cast<ui::ImageView*>(&view)) return visit(*i);
    if (auto* a = dynamic_cast<ui::ActivityIndicatorView*>(&view)) return visit(*a);
    if (auto* w = dynamic_cast<ui::WebView*>(&view)) return visit(*w);
    if (auto* t = dynamic_cast<ui::TextView*>(&view)) return visit(*t);
}

} // namespace

void ViewPainter::paintContent(cairo_t* cr, ui::View& view) {
    visitKind(view, [cr](auto& kind) { paint(cr, kind); });
}

void ViewPainter::describeContent(Fingerprint& fingerprint, ui::View& view) {
    visitKind(view, [&fingerprint](auto& kind) { describe(fingerprint, kind); });
}

ui::Rect ViewPainter::contentExtent(ui::View& view, const ui::Rect& box) {
    ui::Rect out;
    // Left default-constructed when the view is of no listed kind.
    visitKind(view, [&](auto& kind) { out = extent(kind, box); });
    return out;
}

} // namespace render
