/*
 * Paints the bundle's full-screen backgrounds and help pictures with cairo: the home and splash
 * screens, the splash icon, five guide pages, scene backgrounds chosen by mood, and the two steps
 * of a WeChat follow guide. Each public draw function takes the canvas size and a JSON entry, and
 * some of them read optional keys from it. Small helpers in the anonymous namespace supply the
 * logo, sound waves, page dots, phone, chat bubbles and scene pictures. All random scatter comes
 * from Random generators with fixed seeds, so the scatter repeats from run to run.
 */
#include "tools/make_resources/SceneArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/make_resources/Icons.h"
#include "tools/make_resources/Paint.h"
#include "tools/make_resources/Random.h"

namespace mkres {
namespace {

// Each circle uses draws for its position, a radius of 6–40, a whitening of up to a half and an
// alpha factor of 0.4–1.
void bokeh(cairo_t* cr, double w, double h, uint64_t seed, int count, Rgb tint, double alpha) {
    Random rnd(seed);
    for (int i = 0; i < count; ++i) {
        circle(cr, rnd.range(0, w), rnd.range(0, h), rnd.range(6, 40));
        setColor(cr, mix(tint, {1, 1, 1}, rnd.uniform() * 0.5), alpha * rnd.range(0.4, 1));
        cairo_fill(cr);
    }
}

void soundWaves(cairo_t* cr, double cx, double cy, double r0, int rings, double alpha) {
    for (int i = 0; i < rings; ++i) {
        // Rings sit 14 apart and fade: with 5 rings the first gets the full alpha and the last a
        // third of it.
        double r = r0 + i * 14;
        cairo_arc(cr, cx, cy, r, -0.3 * M_PI, 0.3 * M_PI);
        // A new sub-path keeps the stroke from bridging the right arc to the left one; each arc
        // spans 0.6π, about 108°, around the horizontal.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0.7 * M_PI, 1.3 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, alpha * (1 - i / double(rings + 1)));
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void logo(cairo_t* cr, double cx, double cy, double size) {
    // A copy of the square shifted 3 down in 20% black serves as its shadow.
    roundedRect(cr, cx - size / 2, cy - size / 2 + 3, size, size, size * 0.24);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
    cairo_fill(cr);
    roundedRect(cr, cx - size / 2, cy - size / 2, size, size, size * 0.24);
    fillGradient(cr, cairo_pattern_create_linear(0, cy - size / 2, 0, cy + size / 2), {1, 0.65, 0.3},
                 {0.9, 0.3, 0.1});
    drawIcon(cr, "mic", cx, cy, size * 0.6, {1, 1, 1});
    // Two pairs of arcs at 0.33 and 0.42 of the size, centred slightly above the middle, fade from
    // 0.85 to 0.55 alpha.
    for (int i = 0; i < 2; ++i) {
        double r = size * (0.33 + i * 0.09);
        cairo_arc(cr, cx, cy - size * 0.05, r, -0.25 * M_PI, 0.25 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy - size * 0.05, r, 0.75 * M_PI, 1.25 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85 - i * 0.3);
        cairo_set_line_width(cr, size * 0.035);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void pageDots(cairo_t* cr, double w, double y, int count, int current) {
    for (int i = 0; i < count; ++i) {
        // Dots are 14 apart around the centre, so five dots sit at -28, -14, 0, 14 and 28; the
        // current dot is larger and opaque.
        circle(cr, w / 2 + (i - (count - 1) / 2.0) * 14, y, i == current ? 4 : 3);
        cairo_set_source_rgba(cr, 1, 1, 1, i == current ? 1 : 0.45);
        cairo_fill(cr);
    }
}

void phone(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, w * 0.14);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
    cairo_fill(cr);
    // The white screen starts 6% in from each side and 10% down and takes 78% of the height;
    // drawAddWxHelp places its mock screen with the same proportions.
    roundedRect(cr, x + w * 0.06, y + h * 0.1, w * 0.88, h * 0.78, 4);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    circle(cr, x + w / 2, y + h * 0.94, w * 0.05);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.4);
    cairo_fill(cr);
}

void chatBubble(cairo_t* cr, double x, double y, double w, double h, Rgb c, bool right) {
    roundedRect(cr, x, y, w, h, 6);
    setColor(cr, c);
    cairo_fill(cr);
    // The tail points 5 outward from the right or left edge at y + 11 and is filled with the
    // colour still set from the body.
    double tx = right ? x + w : x;
    cairo_move_to(cr, tx, y + 8);
    cairo_line_to(cr, tx + (right ? 5 : -5), y + 11);
    cairo_line_to(cr, tx, y + 14);
    cairo_fill(cr);
}

// --- scene backgrounds -------------------------------------------------------------

void plainScene(cairo_t* cr, double w, double h) {
    fillVertical(cr, 0, 0, w, h, hex(0xFFB88C), hex(0xDE6262));
    bokeh(cr, w, h * 0.7, 11, 24, hex(0xFFE0B2), 0.18);
    // A soft spotlight and a stage floor under the character.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h * 0.42, 10, w / 2, h * 0.42, w * 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h * 0.74);
    cairo_scale(cr, 1, 0.22);
    // The path is built under the squashed transform and the transform is restored before filling,
    // which leaves an ellipse 0.84 w wide and 0.22 times as tall.
    circle(cr, 0, 0, w * 0.42);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.5, 0.1, 0.1, 0.25);
    cairo_fill(cr);
}

void streetScene(cairo_t* cr, double w, double h) {
    fillVertical(cr, 0, 0, w, h * 0.6, hex(0x87CEEB), hex(0xFFD9A8));
    Random rnd(21);
    // Skyline: two rows of buildings with lit windows.
    for (int row = 0; row < 2; ++row) {
        // Starting at -10 covers the left edge, and a row ends once x reaches w, so its last
        // building can run past the right edge. The back row is 1.15 times as tall with gaps of
        // 4–20; the front row, drawn second, is 0.9 times as tall and packed 2 apart.
        double x = -10;
        while (x < w) {
            double bw = rnd.range(30, 60), bh = rnd.range(h * 0.18, h * 0.36) * (row == 0 ? 1.15 : 0.9);
            double base = h * 0.62;
            Rgb c = row == 0 ? mix(hex(0x7986CB), {1, 1, 1}, rnd.range(0, 0.3))
                             : mix(hex(0x5C6BC0), hex(0x3949AB), rnd.uniform());
            cairo_rectangle(cr, x, base - bh, bw, bh);
            setColor(cr, c);
            cairo_fill(cr);
            for (double wy = base - bh + 8; wy < base - 10; wy += 12)
                for (double wx = x + 5; wx < x + bw - 8; wx += 10) {
                    cairo_rectangle(cr, wx, wy, 5, 6);
                    // About 45% of the windows are lit brightly, and the rest glow faintly.
                    cairo_set_source_rgba(cr, 1, 0.95, 0.6, rnd.uniform() < 0.45 ? 0.9 : 0.25);
                    cairo_fill(cr);
                }
            x += bw + (row == 0 ? rnd.range(4, 20) : 2);
        }
    }
    // Pavement and road.
    cairo_rectangle(cr, 0, h * 0.62, w, h * 0.05);
    cairo_set_source_rgb(cr, 0.72, 0.7, 0.68);
    cairo_fill(cr);
    fillVertical(cr, 0, h * 0.67, w, h * 0.33, hex(0x555A60), hex(0x33363A));
    // Lane dashes 28 long repeat every 50 across the road at 0.82 h.
    for (double x = 10; x < w; x += 50) {
        cairo_rectangle(cr, x, h * 0.82, 28, 4);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    // Street lamps.
    for (double x : {40.0, w - 40}) {
        cairo_rectangle(cr, x - 2, h * 0.42, 4, h * 0.22);
        cairo_set_source_rgb(cr, 0.25, 0.27, 0.3);
        cairo_fill(cr);
        circle(cr, x, h * 0.42, 7);
        cairo_set_source_rgb(cr, 1, 0.93, 0.6);
        cairo_fill(cr);
    }
    // Cars.
    drawIcon(cr, "car", w * 0.22, h * 0.76, 70, hex(0xE53935));
    drawIcon(cr, "car", w * 0.78, h * 0.91, 80, hex(0x1E88E5));
    drawIcon(cr, "car", w * 0.55, h * 0.74, 50, hex(0xFDD835));
}

void supermarketScene(cairo_t* cr, double w, double h) {
    fillVertical(cr, 0, 0, w, h, hex(0xFFF8E1), hex(0xFFE0B2));
    // Ceiling lights.
    for (double x = 30; x < w; x += 90) {
        roundedRect(cr, x, 18, 60, 8, 4);
        cairo_set_source_rgb(cr, 1, 1, 0.92);
        cairo_fill(cr);
    }
    // Sign.
    roundedRect(cr, w / 2 - 60, 40, 120, 34, 8);
    setColor(cr, hex(0xE53935));
    cairo_fill(cr);
    centredText(cr, "欢乐超市", w / 2, 57, {18, true, {1, 1, 1}});
    // Shelves with coloured goods.
    Random rnd(33);
    Rgb goods[] = {hex(0xEF5350), hex(0x42A5F5), hex(0x66BB6A), hex(0xFFCA28),
                   hex(0xAB47BC), hex(0xFF7043), hex(0x26C6DA)};
    double top = 90;
    for (int shelf = 0; shelf < 5; ++shelf) {
        // Five shelves lie 0.11 h apart from y = 90. Goods stand on the shelf line at y + 0.1 h
        // and are 5–8.5% of h tall and 12–24 wide, with 2-point gaps.
        double y = top + shelf * (h * 0.11);
        double x = 8;
        while (x < w - 14) {
            double gw = rnd.range(12, 24), gh = rnd.range(h * 0.05, h * 0.085);
            roundedRect(cr, x, y + h * 0.1 - gh, gw, gh, 2);
            setColor(cr, goods[rnd.below(7)]);
            cairo_fill(cr);
            cairo_rectangle(cr, x + 2, y + h * 0.1 - gh + 4, gw - 4, 3);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
            cairo_fill(cr);
            x += gw + 2;
        }
        cairo_rectangle(cr, 0, y + h * 0.1, w, 5);
        cairo_set_source_rgb(cr, 0.55, 0.45, 0.4);
        cairo_fill(cr);
    }
    // Tiled floor.
    double fy = top + 5 * h * 0.11 + 6;
    // The floor begins just below the fifth shelf, at 90 + 0.55 h + 6.
    fillVertical(cr, 0, fy, w, h - fy, hex(0xEDE7DF), hex(0xD7CCC8));
    for (double x = 0; x < w; x += 40) {
        // Each tile line runs from the top edge, pulled 40% toward the centre, to x on the bottom
        // edge, so the lines converge like a receding floor; all of them are stroked in one go.
        cairo_move_to(cr, w / 2 + (x - w / 2) * 0.4, fy);
        cairo_line_to(cr, x, h);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    drawIcon(cr, "cart", w * 0.8, h * 0.92, 60, hex(0x757575));
}

void rainScene(cairo_t* cr, double w, double h) {
    fillVertical(cr, 0, 0, w, h, hex(0x4B6584), hex(0x2C3E50));
    Random rnd(44);
    // Clouds.
    for (int i = 0; i < 7; ++i) {
        double cx = rnd.range(0, w), cy = rnd.range(20, h * 0.22);
        for (int j = 0; j < 4; ++j) {
            circle(cr, cx + (j - 1.5) * 22, cy + (j % 2) * 6, rnd.range(20, 32));
            cairo_set_source_rgba(cr, 0.75, 0.8, 0.86, 0.35);
            cairo_fill(cr);
        }
    }
    // Rain streaks.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 260; ++i) {
        double x = rnd.range(-20, w + 20), y = rnd.range(0, h), len = rnd.range(8, 20);
        cairo_move_to(cr, x, y);
        // Streaks lean left by a quarter of their 8–20 length.
        cairo_line_to(cr, x - len * 0.25, y + len);
        cairo_set_source_rgba(cr, 0.85, 0.92, 1, rnd.range(0.25, 0.6));
        cairo_set_line_width(cr, rnd.range(0.6, 1.4));
        cairo_stroke(cr);
    }
    // Puddles with ripples.
    for (int i = 0; i < 6; ++i) {
        double cx = rnd.range(20, w - 20), cy = rnd.range(h * 0.8, h * 0.97);
        for (int r = 0; r < 3; ++r) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, 1, 0.3);
            // Each ellipse is a circle built under a 0.3 vertical scale; restoring before the
            // stroke keeps the 1-point line unsquashed.
            circle(cr, 0, 0, 6 + r * 7);
            cairo_restore(cr);
            cairo_set_source_rgba(cr, 0.85, 0.92, 1, 0.35 - r * 0.1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    }
}

} // namespace

void drawHomeBackground(cairo_t* cr, double w, double h, const nlohmann::json&) {
    fillVertical(cr, 0, 0, w, h, hex(0xFFA751), hex(0xFF5E62));
    bokeh(cr, w, h, 7, 30, hex(0xFFE0B2), 0.14);
    // The logo and title lie where the home screen's splash icon comes to
    // rest (its frame on a 480- or a 568-point screen), drawn as the splash
    // icon draws them, so the splash hands over without a jump.
    const bool small = h <= 480;
    // For h = 480 the frame centre is x = 159.5, y = 28 + 76 = 104, and the logo is 104.5 wide.
    // The proportions used (0.4, 0.55, 0.84 and 0.14 of the frame height) repeat drawSplashIcon's
    // on its own canvas.
    const double fx = small ? 41 : 38, fy = small ? 28 : 51, fw = small ? 237 : 245, fh = small ? 190 : 195;
    soundWaves(cr, fx + fw / 2, fy + fh * 0.4, fh * 0.32, 5, 0.25);
    logo(cr, fx + fw / 2, fy + fh * 0.4, fh * 0.55);
    centredText(cr, "搞怪变声器", fx + fw / 2, fy + fh * 0.84,
                {fh * 0.14, true, {1, 1, 1}, 1, true, kBrandDark});
    // Light strip behind the menu buttons: from 10 points below the icon's frame to 0.92 h.
    roundedRect(cr, 24, fy + fh + 10, w - 48, h * 0.92 - (fy + fh + 10), 20);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_fill(cr);
}

void drawSplashBackground(cairo_t* cr, double w, double h, const nlohmann::json&) {
    fillVertical(cr, 0, 0, w, h, hex(0xFFB347), hex(0xFF6A3D));
    // A white glow centred 20 above the middle fades out over 0.6 h.
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2 - 20, 10, w / 2, h / 2 - 20, h * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    bokeh(cr, w, h, 3, 18, hex(0xFFF3E0), 0.15);
    centredText(cr, "让声音更好玩", w / 2, h - 60, {14, false, {1, 1, 1}, 0.9});
}

void drawSplashIcon(cairo_t* cr, double w, double h, const nlohmann::json&) {
    logo(cr, w / 2, h * 0.4, h * 0.55);
    centredText(cr, "搞怪变声器", w / 2, h * 0.84, {h * 0.14, true, {1, 1, 1}, 1, true, kBrandDark});
}

void drawGuidePage(cairo_t* cr, double w, double h, const nlohmann::json& e) {
    int page = e.value("page", 1);
    struct Page {
        unsigned top, bottom;
        const char* icon;
        const char* title;
        const char* text;
    };
    static const Page pages[] = {
        {0xFF9A44, 0xFC6076, "mic", "按住录音 松开变声", "按住红色按钮说话，最长六十秒"},
        {0x43CEA2, 0x185A9D, "girl", "十四种声音任你选", "男声、女声、萝莉、型男，左右滑动切换"},
        {0x4FACFE, 0x3A6EDC, "umbrella", "场景音效 以假乱真", "马路、超市、餐厅、下雨天，假装你在现场"},
        {0x2DC100, 0x0E8A3C, "wechat", "一键发给好友", "微信好友、朋友圈、QQ，随时随地整蛊"},
        {0xA18CD1, 0xFBC2EB, "note", "海量搞笑音效", "七大音效包，看视频解锁更多"},
    };
    // Pages 1 to 5 map to entries 0 to 4, and page 6 wraps to entry 0.
    const Page& p = pages[(page - 1 + 5) % 5];
    fillVertical(cr, 0, 0, w, h, hex(p.top), hex(p.bottom));
    // The seed follows the page number, so each page scatters its dots differently.
    bokeh(cr, w, h, 100 + page, 20, {1, 1, 1}, 0.1);
    double cy = h * 0.36;
    // A translucent ring of radius 90 around a white disc of radius 68 frames the icon, which is
    // drawn in the page's bottom colour.
    circle(cr, w / 2, cy, 90);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_fill(cr);
    circle(cr, w / 2, cy, 68);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    drawIcon(cr, p.icon, w / 2, cy, 96, hex(p.bottom));
    centredText(cr, p.title, w / 2, h * 0.62, {24, true, {1, 1, 1}, 1, true, kInk});
    // The text starts 26 below the title's centre and 30 in from each side.
    wrappedText(cr, p.text, 30, h * 0.62 + 26, w - 60, {14, false, {1, 1, 1}, 0.95});
    pageDots(cr, w, h - 36, 5, page - 1);
    // Only the last page gets the start button.
    if (page == 5) {
        roundedRect(cr, w / 2 - 70, h * 0.78, 140, 40, 20);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
        centredText(cr, "向左滑动 开始体验", w / 2, h * 0.78 + 20, {14, true, hex(p.top)});
    }
}

void drawSceneBackground(cairo_t* cr, double w, double h, const nlohmann::json& e) {
    // Unknown or missing moods fall back to the plain stage.
    std::string mood = e.value("mood", std::string("plain"));
    if (mood == "street")
        streetScene(cr, w, h);
    else if (mood == "supermarket")
        supermarketScene(cr, w, h);
    else if (mood == "rain")
        rainScene(cr, w, h);
    else
        plainScene(cr, w, h);
    // Top band where the navigation buttons sit.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 64);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.25);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, 64);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The caption under the phone: the picture's own lines where it gives them
// (a narrow picture breaks its text by hand, after punctuation, so that no
// word is cut), else the step's text wrapped to the width.
struct Caption {
    std::string text;
    TextStyle style;
};

Caption captionOf(const nlohmann::json& e, int step) {
    // Step 1 gets the first text, and any other step value gets the second, in 13-point ink.
    Caption c{step == 1 ? "打开微信，点右上角“+”，选择“添加朋友”，再点“公众号”"
                        : "搜索“Drovani”，点击“关注”，每天都有新的搞笑音效",
              {13, false, kInk}};
    auto lines = e.find("caption");
    // Without a caption array the default text stands. With one, its lines are joined by newlines,
    // and get<std::string> throws for a non-string element.
    if (lines == e.end() || !lines->is_array()) return c;
    c.text.clear();
    for (const auto& line : *lines)
        c.text += (c.text.empty() ? "" : "\n") + line.get<std::string>();
    c.style.size = e.value("captionSize", c.style.size);
    return c;
}

void drawAddWxHelp(cairo_t* cr, double w, double h, const nlohmann::json& e) {
    int step = e.value("step", 1);
    roundedRect(cr, 0, 0, w, h, 14);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The header is a rounded rectangle plus a plain one over its lower half, filled together so
    // only the top corners are round.
    roundedRect(cr, 0, 0, w, 44, 14);
    cairo_rectangle(cr, 0, 22, w, 22);
    setColor(cr, hex(0x2DC100));
    cairo_fill(cr);
    centredText(cr, step == 1 ? "第一步" : "第二步", w / 2, 22, {18, true, {1, 1, 1}});
    const Caption caption = captionOf(e, step);
    const double iconSize = 30, iconY = h - 24, captionGap = 14, iconGap = 8;
    // The phone leaves room below it for the caption and, under that, the icon.
    const double captionHeight = wrappedHeight(cr, caption.text, w - 28, caption.style);
    double pw = w * 0.56, py = 60;
    // Layout runs bottom-up: the icon is centred 24 above the bottom, and the caption's measured
    // height goes above it with gaps of 8 and 14. The phone takes what is left from y = 60, capped
    // at 0.62 h. For h = 400 and a 36-high caption, 376 - 15 - 8 - 36 - 14 - 60 = 243, which is
    // under 248, so ph = 243.
    double ph = std::min(h * 0.62, iconY - iconSize / 2 - iconGap - captionHeight - captionGap - py);
    double px = (w - pw) / 2;
    phone(cr, px, py, pw, ph);
    // These values match phone()'s screen: 6% in, 10% down and 88% wide.
    double sx = px + pw * 0.06, sy = py + ph * 0.1, sw = pw * 0.88;
    cairo_rectangle(cr, sx, sy, sw, 16);
    setColor(cr, hex(0x393A3F));
    cairo_fill(cr);
    if (step == 1) {
        centredText(cr, "添加朋友", sx + sw / 2, sy + 8, {8, true, {1, 1, 1}});
        const char* rows[] = {"雷达加朋友", "面对面建群", "扫一扫", "公众号"};
        for (int i = 0; i < 4; ++i) {
            // Four menu rows lie 22 apart; the fourth is highlighted green and set in bold.
            double ry = sy + 24 + i * 22;
            roundedRect(cr, sx + 4, ry, sw - 8, 18, 3);
            if (i == 3)
                setColor(cr, hex(0xC8F7C5));
            else
                cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
            cairo_fill(cr);
            centredText(cr, rows[i], sx + sw / 2, ry + 9, {8, i == 3, kInk});
        }
    } else {
        centredText(cr, "搜索公众号", sx + sw / 2, sy + 8, {8, true, {1, 1, 1}});
        roundedRect(cr, sx + 4, sy + 22, sw - 8, 16, 8);
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_fill(cr);
        centredText(cr, "Drovani", sx + sw / 2, sy + 30, {8, false, kInk});
        // Two bubbles, one left and one right, stand for a chat, and the green button below them
        // is the follow button.
        chatBubble(cr, sx + 8, sy + 48, sw * 0.6, 22, hex(0xEEEEEE), false);
        chatBubble(cr, sx + sw * 0.3, sy + 78, sw * 0.6, 22, hex(0xA0E75A), true);
        roundedRect(cr, sx + sw * 0.2, sy + 112, sw * 0.6, 20, 4);
        setColor(cr, hex(0x2DC100));
        cairo_fill(cr);
        centredText(cr, "关注", sx + sw / 2, sy + 122, {9, true, {1, 1, 1}});
    }
    // The caption sits 14 below the phone, at the same width it was measured at.
    wrappedText(cr, caption.text, 14, py + ph + captionGap, w - 28, caption.style);
    drawIcon(cr, "wechat", w - 28, iconY, iconSize, hex(0x2DC100));
}

} // namespace mkres
