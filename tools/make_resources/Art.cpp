/*
 * Draws the named pieces of generated interface art with cairo. drawArt reads the entry's "art"
 * key and looks it up in a fixed table of drawing functions; a missing or unknown key falls back
 * to a generic glossy button built from the entry's color, icon and label. Each drawing function
 * receives the context, the target width and height and the whole JSON entry, and reads optional
 * keys with defaults. drawArt wraps each call in cairo_save/cairo_restore, so the source, line
 * width and clip a function sets do not reach the caller.
 */
#include "tools/make_resources/Art.h"

#include <cmath>
#include <functional>
#include <map>

#include "tools/make_resources/Icons.h"
#include "tools/make_resources/Paint.h"
#include "tools/make_resources/Random.h"
#include "tools/make_resources/SceneArt.h"

namespace mkres {
namespace {

using json = nlohmann::json;
using ArtFn = std::function<void(cairo_t*, double, double, const json&)>;

// Returns the fallback both when the key is absent and when it holds a non-string such as a
// number, so callers never have to check the type.
std::string str(const json& e, const char* key, const std::string& fallback = "") {
    auto it = e.find(key);
    return (it != e.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

// An unknown or empty name, including an entry with no "color", gets the same value as "orange".
Rgb namedColor(const std::string& name) {
    static const std::map<std::string, unsigned> colors = {{"green", 0x3CB371},
                                                           {"orange", 0xFF8C2F},
                                                           {"blue", 0x3A8EE6},
                                                           {"red", 0xE84A3C},
                                                           {"purple", 0x8E5BD8}};
    auto it = colors.find(name);
    return hex(it == colors.end() ? 0xFF8C2F : it->second);
}

// The layers go in order: shadow, then the rounded body with a vertical gradient from base mixed
// with white at 0.25 down to base mixed with black at 0.12, then a translucent white highlight
// over the top 45%, inset 2 at the sides and 1.5 from the top.
void glossyButton(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base) {
    shadowRect(cr, x, y, w, h, r, std::min(w, h) * 0.08);
    roundedRect(cr, x, y, w, h, r);
    fillGradient(cr, cairo_pattern_create_linear(0, y, 0, y + h), mix(base, {1, 1, 1}, 0.25),
                 mix(base, {0, 0, 0}, 0.12));
    roundedRect(cr, x + 2, y + 1.5, w - 4, h * 0.45, r * 0.8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill(cr);
}

void menuButton(cairo_t* cr, double w, double h, const json& e) {
    // The radius is half the body height, so the ends are fully round. For example, h = 40 gives a
    // body 34 high with radius 17.
    glossyButton(cr, 2, 2, w - 4, h - 6, (h - 6) / 2, kBrand);
    // The white disc is 14 less than the full height and its left edge sits at x 6. With h = 40, d
    // = 26 and its centre is (19, 19).
    double d = h - 14;
    circle(cr, 6 + d / 2, 2 + (h - 6) / 2, d / 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    drawIcon(cr, str(e, "icon"), 6 + d / 2, 2 + (h - 6) / 2, d * 0.72, kBrandDark);
    // The label is centred between the disc's right edge (6 + d) and the right edge w.
    centredText(cr, str(e, "label"), (w + d + 6) / 2, 2 + (h - 6) / 2, {h * 0.3, true, {1, 1, 1}});
}

void presetButton(cairo_t* cr, double w, double h, const json& e) {
    // The disc is 62% of the height and its top sits 3 below the top edge, leaving the bottom
    // strip for the label; h = 100 gives d = 62 and cy = 34.
    double d = h * 0.62;
    double cx = w / 2, cy = d / 2 + 3;
    // The same circle is filled dark one unit lower first, so it shows as a shadow under the white
    // disc.
    circle(cr, cx, cy + 1, d / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_fill(cr);
    circle(cr, cx, cy, d / 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    setColor(cr, kBrand);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    drawIcon(cr, str(e, "icon"), cx, cy, d * 0.78, kInk);
    centredText(cr, str(e, "label"), cx, h - 8, {11, true, {1, 1, 1}, 1, true, kInk});
}

// A translucent highlight drawn over a preset button; it ignores the entry.
void presetSelected(cairo_t* cr, double w, double h, const json&) {
    roundedRect(cr, 3, 1, w - 6, h - 2, 10);
    cairo_set_source_rgba(cr, 1, 0.55, 0.2, 0.55);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 0.9, 0.5, 0.95);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void expression(cairo_t* cr, double w, double h, const json& e) {
    Rgb colors[] = {hex(0xFFB74D), hex(0x64B5F6), hex(0xF48FB1), hex(0xCE93D8), hex(0x4DB6AC),
                    hex(0xA5D6A7), hex(0xFFCC80), hex(0x90A4AE), hex(0xFFE082), hex(0xFFAB91),
                    hex(0x81D4FA), hex(0xB39DDB), hex(0xBCAAA4), hex(0x80CBC4)};
    int k = e.value("preset", 1);
    // Presets count from 1: 1 to 14 pick colors 0 to 13, 15 wraps back to the first, and 0 gives
    // the last, since (0 - 1 + 14) % 14 = 13.
    Rgb c = colors[(k - 1 + 14) % 14];
    roundedRect(cr, 0, 0, w, h, w * 0.2);
    fillGradient(cr, cairo_pattern_create_radial(w * 0.35, h * 0.3, 2, w / 2, h / 2, w * 0.75),
                 mix(c, {1, 1, 1}, 0.45), c);
    drawIcon(cr, str(e, "icon"), w / 2, h * 0.42, w * 0.62, kInk);
    centredText(cr, str(e, "label"), w / 2, h * 0.85, {h * 0.17, true, {1, 1, 1}, 1, true, kInk});
}

void recordButton(cairo_t* cr, double w, double h, const json& e) {
    // Any "state" other than "pressed", including none, draws the idle look with kBrand and the
    // second label.
    bool pressed = str(e, "state") == "pressed";
    // The radius is inset 3 from half the smaller side, leaving room for the shadow drawn 2 lower.
    double r = std::min(w, h) / 2 - 3;
    circle(cr, w / 2, h / 2 + 2, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
    cairo_fill(cr);
    Rgb base = pressed ? hex(0xE53935) : kBrand;
    circle(cr, w / 2, h / 2, r);
    fillGradient(cr, cairo_pattern_create_radial(w / 2, h * 0.35, 2, w / 2, h / 2, r),
                 mix(base, {1, 1, 1}, 0.35), base);
    circle(cr, w / 2, h / 2, r - 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    drawIcon(cr, "mic", w / 2, h / 2 - 6, r * 0.9, {1, 1, 1});
    centredText(cr, pressed ? "松开变声" : "按住录音", w / 2, h / 2 + r * 0.55, {r * 0.24, true, {1, 1, 1}});
}

void pillButton(cairo_t* cr, double w, double h, const json& e) {
    // The radius is half the body height, so the button is a pill. An empty label draws the bare
    // button.
    glossyButton(cr, 2, 2, w - 4, h - 5, (h - 5) / 2, namedColor(str(e, "color")));
    std::string label = str(e, "label");
    if (!label.empty()) centredText(cr, label, w / 2, 2 + (h - 5) / 2, {h * 0.42, true, {1, 1, 1}});
}

void roundIconButton(cairo_t* cr, double w, double h, const json& e) {
    double r = std::min(w, h) / 2 - 1.5;
    circle(cr, w / 2, h / 2 + 1, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill(cr);
    circle(cr, w / 2, h / 2, r);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    setColor(cr, kBrand);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    std::string icon = str(e, "icon");
    // Only "delete" gets its own ink; "play" is also shifted right by 8% of r.
    Rgb ink = icon == "delete" ? hex(0xE53935) : kBrand;
    drawIcon(cr, icon, w / 2 + (icon == "play" ? r * 0.08 : 0), h / 2, r * 1.25, ink);
}

void bottomBar(cairo_t* cr, double w, double h, const json&) {
    fillVertical(cr, 0, 0, w, h, hex(0xFFF3E6), hex(0xFFE0C2));
    // A 1.5-high brand line at alpha 0.6 runs along the top edge.
    cairo_rectangle(cr, 0, 0, w, 1.5);
    setColor(cr, kBrand, 0.6);
    cairo_fill(cr);
}

void panel(cairo_t* cr, double w, double h, const json&) {
    roundedRect(cr, 8, 4, w - 16, h - 8, 14);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
    cairo_fill_preserve(cr);
    setColor(cr, kBrand, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The title is fixed text at y 18, whatever h is.
    centredText(cr, "自定义变声", w / 2, 18, {13, true, kBrandDark});
}

void closeBadge(cairo_t* cr, double w, double h, const json&) {
    // The radius shrinks by 6% of the smaller side and the ring is 12% of r wide. For example, w =
    // h = 50 gives r = 22 and a 2.64 ring.
    double r = std::min(w, h) / 2 - std::min(w, h) * 0.06;
    circle(cr, w / 2, h / 2, r);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.7);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, r * 0.12);
    cairo_stroke(cr);
    drawIcon(cr, "close", w / 2, h / 2, r * 1.1, {1, 1, 1});
}

void navBar(cairo_t* cr, double w, double h, const json&) {
    fillVertical(cr, 0, 0, w, h, mix(kBrand, {1, 1, 1}, 0.1), kBrandDark);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
    cairo_fill(cr);
}

void shareIcon(cairo_t* cr, double w, double h, const json& e) {
    std::string icon = str(e, "icon");
    // "qq" and "moments" each get their own background and ink; any other icon name, including
    // empty, gets the third background with white ink.
    Rgb bg = icon == "qq" ? hex(0x1EA0F0) : icon == "moments" ? hex(0xFFFFFF) : hex(0x2DC100);
    double r = std::min(w, h) / 2 - 1;
    circle(cr, w / 2, h / 2, r);
    setColor(cr, bg);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Rgb ink = icon == "qq" ? hex(0x111111) : icon == "moments" ? hex(0x000000) : hex(0xFFFFFF);
    drawIcon(cr, icon, w / 2, h / 2, r * 1.3, ink);
}

void sadFace(cairo_t* cr, double w, double h, const json&) {
    // Laid out on a 24-unit grid: the face radius of 11u leaves a 1u margin, and the eyes sit 4u
    // either side of centre.
    double u = std::min(w, h) / 24;
    circle(cr, w / 2, h / 2, 11 * u);
    setColor(cr, hex(0xFFD54F));
    cairo_fill(cr);
    setColor(cr, kInk);
    circle(cr, w / 2 - 4 * u, h / 2 - 2 * u, 1.4 * u);
    circle(cr, w / 2 + 4 * u, h / 2 - 2 * u, 1.4 * u);
    cairo_fill(cr);
    // The fill before this cleared the path, so the arc starts without a line from the eyes. In
    // cairo's downward y, 1.2π to 1.8π is the upper part of the circle, so the mouth bulges
    // upward, with its top at h/2 + 3u.
    cairo_arc(cr, w / 2, h / 2 + 7 * u, 4 * u, 1.2 * M_PI, 1.8 * M_PI);
    cairo_set_line_width(cr, 1.5 * u);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.4, 0.7, 1);
    circle(cr, w / 2 + 6 * u, h / 2 + 1 * u, 1.4 * u);
    cairo_fill(cr);
}

void listFrame(cairo_t* cr, double w, double h, const json& e) {
    // The "left" side gets the warmer gradient and a 1-pixel divider at its right edge (x = w -
    // 1). Any other side gets the divider at x = 0.
    bool left = str(e, "side") == "left";
    fillVertical(cr, 0, 0, w, h, left ? hex(0xFFF1E3) : hex(0xFFFFFF), left ? hex(0xFFE3C8) : hex(0xFFF8F0));
    cairo_rectangle(cr, left ? w - 1 : 0, 0, 1, h);
    setColor(cr, kBrand, 0.35);
    cairo_fill(cr);
}

void listRow(cairo_t* cr, double w, double h, const json& e) {
    bool selected = e.value("selected", false);
    if (selected) {
        // Both states fill the same rounded rectangle, inset 4 with radius 8; only the selected
        // one adds a 4-wide bar at the left edge, from y 6 to h - 6.
        roundedRect(cr, 4, 4, w - 8, h - 8, 8);
        setColor(cr, kBrand, 0.9);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 6, 4, h - 12);
        setColor(cr, kBrandDark);
        cairo_fill(cr);
    } else {
        roundedRect(cr, 4, 4, w - 8, h - 8, 8);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_fill(cr);
    }
    // Every row gets a faint 0.75-high separator along its bottom, inset 8 at each side.
    cairo_rectangle(cr, 8, h - 0.75, w - 16, 0.75);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
    cairo_fill(cr);
}

void emptyList(cairo_t* cr, double w, double h, const json& e) {
    double cx = w / 2, cy = h * 0.38;
    circle(cr, cx, cy, w * 0.28);
    setColor(cr, kBrand, 0.12);
    cairo_fill(cr);
    drawIcon(cr, "note", cx, cy, w * 0.36, mix(kBrand, {1, 1, 1}, 0.3));
    TextStyle t{12, false, hex(0x9E8E84)};
    // The label wraps within w - 12 starting at x 6, below the icon disc centred at 38% of the
    // height.
    wrappedText(cr, str(e, "label"), 6, h * 0.72, w - 12, t);
}

void recordLevel(cairo_t* cr, double w, double h, const json& e) {
    // Bar i is 6 + 7i high (6, 13, 20, 27, 34), 7 apart and 4.5 wide, with all bottoms at h/2 +
    // 18. The first `level` bars are lit: the first three in one color, bars four and five in
    // another. Level 0 lights none, 5 or more lights all, and the default is 1.
    int level = e.value("level", 1);
    drawIcon(cr, "mic", w * 0.32, h / 2, h * 0.55, {1, 1, 1});
    for (int i = 0; i < 5; ++i) {
        double bh = 6 + i * 7;
        double x = w * 0.58 + i * 7;
        roundedRect(cr, x, h / 2 + 18 - bh, 4.5, bh, 1.5);
        if (i < level)
            setColor(cr, i < 3 ? hex(0x7CFC8A) : hex(0xFFD54F));
        else
            cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_fill(cr);
    }
}

void wallFrame(cairo_t* cr, double w, double h, const json&) {
    bool landscape = w > h;
    // The header band is 100 high in landscape and 130 in portrait.
    double top = landscape ? 100 : 130;
    framedPanel(cr, w, h, 6, 22, 8, hex(0xFFF7EE), hex(0xFFFFFF), kBrand, 4);
    // Header band with the title.
    cairo_save(cr);
    roundedRect(cr, 8, 8, w - 16, top - 16, 20);
    // The clip keeps the gradient inside the rounded header corners; the restore drops the clip
    // before the stars and title are drawn.
    cairo_clip(cr);
    fillVertical(cr, 0, 0, w, top, mix(kBrand, {1, 1, 1}, 0.15), kBrandDark);
    cairo_restore(cr);
    // Both stars go into one path, filled once, 120 either side of the centre.
    starPath(cr, w / 2 - 120, top / 2 - 4, 14, 6, 5);
    starPath(cr, w / 2 + 120, top / 2 - 4, 14, 6, 5);
    cairo_set_source_rgb(cr, 1, 0.9, 0.3);
    cairo_fill(cr);
    centredText(cr, "精彩应用推荐", w / 2, top / 2 - 4, {34, true, {1, 1, 1}, 1, true, kBrandDark});
}

void badge(cairo_t* cr, double w, double h, const json& e) {
    Rgb c = namedColor(str(e, "color"));
    // The corner radius is 22% of the width and the label size is 60% of the height.
    roundedRect(cr, 1, 1, w - 2, h - 2, w * 0.22);
    setColor(cr, c);
    cairo_fill(cr);
    centredText(cr, str(e, "label"), w / 2, h / 2, {h * 0.6, true, {1, 1, 1}});
}

void videoButton(cairo_t* cr, double w, double h, const json&) {
    // The same layering as recordButton with a wider inset: shadow 3 lower, radial gradient, then
    // a ring 6 inside the edge.
    double r = std::min(w, h) / 2 - 6;
    circle(cr, w / 2, h / 2 + 3, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
    circle(cr, w / 2, h / 2, r);
    fillGradient(cr, cairo_pattern_create_radial(w / 2, h * 0.35, 4, w / 2, h / 2, r), {1, 0.85, 0.35},
                 {0.95, 0.45, 0.05});
    circle(cr, w / 2, h / 2, r - 6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    drawIcon(cr, "video", w / 2, h / 2 - r * 0.15, r * 1.0, {1, 1, 1});
    centredText(cr, "看视频", w / 2, h / 2 + r * 0.5, {r * 0.3, true, {1, 1, 1}, 1, true, hex(0xB34700)});
}

void boxFrame(cairo_t* cr, double w, double h, const json&) {
    framedPanel(cr, w, h, 8, 28, 10, hex(0xFFFFFF), hex(0xFFF3E6), kBrand, 5);
    // The icon sits at a fixed point and size, whatever w and h are.
    drawIcon(cr, "wechat", 70, 70, 70, hex(0x2DC100));
}

void otherBg(cairo_t* cr, double w, double h, const json&) {
    fillVertical(cr, 0, 0, w, h, hex(0xFAF6F2), hex(0xF1E9E1));
    // A constant seed, so every call draws its 40 faint circles from the same sequence.
    Random rnd(960);
    for (int i = 0; i < 40; ++i) {
        circle(cr, rnd.range(0, w), rnd.range(0, h), rnd.range(4, 30));
        setColor(cr, kBrand, 0.03);
        cairo_fill(cr);
    }
}

void fallbackButton(cairo_t* cr, double w, double h, const json& e) {
    glossyButton(cr, 1, 1, w - 2, h - 3, std::min(w, h) * 0.25, namedColor(str(e, "color")));
    std::string icon = str(e, "icon");
    std::string label = str(e, "label");
    if (!icon.empty())
        drawIcon(cr, icon, w / 2, label.empty() ? h / 2 : h * 0.4, std::min(w, h) * 0.55, {1, 1, 1});
    if (!label.empty())
        centredText(cr, label, w / 2, icon.empty() ? h / 2 : h * 0.8,
                    {std::min(h * 0.3, w / (label.size() / 3.0 + 1)), true, {1, 1, 1}});
}

const std::map<std::string, ArtFn>& arts() {
    // Built once on first call. Its keys are the "art" names; the last six entries come from the
    // included headers.
    static const std::map<std::string, ArtFn> table = {
        {"menu-button", menuButton},
        {"preset-button", presetButton},
        {"preset-selected", presetSelected},
        {"expression", expression},
        {"record-button", recordButton},
        {"pill-button", pillButton},
        {"round-icon-button", roundIconButton},
        {"bottom-bar", bottomBar},
        {"panel", panel},
        {"close-badge", closeBadge},
        {"nav-bar", navBar},
        {"share-icon", shareIcon},
        {"sad-face", sadFace},
        {"list-frame", listFrame},
        {"list-row", listRow},
        {"empty-list", emptyList},
        {"record-level", recordLevel},
        {"wall-frame", wallFrame},
        {"badge", badge},
        {"video-button", videoButton},
        {"box-frame", boxFrame},
        {"other-bg", otherBg},
        {"home-bg", drawHomeBackground},
        {"splash-bg", drawSplashBackground},
        {"splash-icon", drawSplashIcon},
        {"guide", drawGuidePage},
        {"scene-bg", drawSceneBackground},
        {"addwx-help", drawAddWxHelp},
    };
    return table;
}

} // namespace

void drawArt(cairo_t* cr, double w, double h, const json& entry) {
    std::string art = entry.value("art", std::string());
    auto it = arts().find(art);
    cairo_save(cr);
    if (it != arts().end())
        it->second(cr, w, h, entry);
    else
        fallbackButton(cr, w, h, entry);
    cairo_restore(cr);
}

} // namespace mkres
