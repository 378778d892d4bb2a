/*
 * Draws one frame of a cartoon character with cairo, chosen by name in drawFaceFrame. Each branch
 * sets options on a Look, then draws parts back to front: shoulders and props behind, then head,
 * then hair, then features, because later fills cover earlier ones. faceFeatures places the eyes,
 * cheeks, mustache and mouth relative to the head centre and radius, and eye and mouthShape read
 * the Look to vary their style. Most shapes are built as a path and finished with outlinedFill,
 * which fills the path and strokes it in the shared outline colour.
 */
#include "tools/make_resources/Faces.h"

#include <cmath>

#include "tools/make_resources/Icons.h"
#include "tools/make_resources/Paint.h"

namespace mkres {
namespace {

// Outline colour shared by outlinedFill and by the line-drawn features such as closed eyes, the
// smile line and the umbrella handle.
const Rgb kOutline = hex(0x3B2A20);

// Per-face drawing options read by eye, mouthShape, headShape and faceFeatures; the defaults give
// the plain round face of the fallback branch.
struct Look {
    Rgb skin = hex(0xFFD54F);
    bool roundHead = true;
    bool cheeks = true;
    bool lashes = false;
    bool bigEyes = false;
    bool sunglasses = false;
    bool sleepy = false;
    bool lipstick = false;
    bool mustache = false;
};

// cairo_fill_preserve keeps the path, so the stroke traces the same shape that was filled. The
// stroke is centred on the edge, so half its width lies over the fill. Afterwards the source is
// left as kOutline and the path is consumed.
void outlinedFill(cairo_t* cr, Rgb fill, double width = 4) {
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Scaling inside save/restore bends a unit circle into an ellipse. The path keeps that shape after
// restore, so a later stroke is not stretched by the scale. new_sub_path stops the arc from
// joining the previous current point.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// open is 1 - blink, cut to 45% for sleepy looks; below 0.12 a closed-lid curve is drawn instead
// of an eye. Example: blink 0.6 on a sleepy face gives 0.4 * 0.45 = 0.18, which is still an eye,
// while blink 0.9 on any face gives 0.1 and the curve.
void eye(cairo_t* cr, double cx, double cy, double r, double blink, const Look& look) {
    double open = 1 - blink;
    if (look.sleepy) open *= 0.45;
    if (open < 0.12) {
        cairo_move_to(cr, cx - r, cy);
        cairo_curve_to(cr, cx - r / 2, cy + r / 2, cx + r / 2, cy + r / 2, cx + r, cy);
        setColor(cr, kOutline);
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    ellipse(cr, cx, cy, r * 0.8, r * open);
    outlinedFill(cr, {1, 1, 1}, 3);
    // Clipping to the white of the eye keeps the pupil, highlights and sleepy lid inside it as it
    // narrows.
    cairo_save(cr);
    ellipse(cr, cx, cy, r * 0.8, r * open);
    cairo_clip(cr);
    // The pupil sits 0.1 r below centre and grows from 0.45 r to 0.62 r for big eyes; the white
    // highlight goes up and to the right of it.
    double pr = r * (look.bigEyes ? 0.62 : 0.45);
    circle(cr, cx, cy + r * 0.1, pr);
    setColor(cr, look.bigEyes ? hex(0x5D4037) : hex(0x2B1B12));
    cairo_fill(cr);
    circle(cr, cx + pr * 0.35, cy - pr * 0.25, pr * 0.3);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    if (look.bigEyes) {
        circle(cr, cx - pr * 0.35, cy + pr * 0.4, pr * 0.14);
        cairo_fill(cr);
    }
    // Skin-coloured lid: the rectangle reaches down to cy - 0.25 r, so only the lower part of the
    // eye shows.
    if (look.sleepy) {
        cairo_rectangle(cr, cx - r, cy - r * 2, r * 2, r * 1.75);
        setColor(cr, look.skin);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Three lashes start at the top of the eye at -0.45, 0 and 0.45 rad from straight up, each 7
    // points long. They are skipped once the eye is 0.3 open or less.
    if (look.lashes && open > 0.3) {
        for (int i = -1; i <= 1; ++i) {
            double a = -M_PI / 2 + i * 0.45;
            double sx = cx + r * 0.8 * std::cos(a), sy = cy + r * open * std::sin(a);
            cairo_move_to(cr, sx, sy);
            cairo_line_to(cr, sx + 7 * std::cos(a) + (cx < 0 ? -2 : 2), sy + 7 * std::sin(a));
        }
        setColor(cr, kOutline);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
}

// Below open 0.08 this draws a smile line, pink and thicker with lipstick. Otherwise the mouth
// grows taller and narrower as open rises: with width 42, open 1 gives mh 6 + 23.1 = 29.1 and mw
// 31.5, while open 0.15 gives mh 9.5 and mw 36.9.
void mouthShape(cairo_t* cr, double cx, double cy, double width, double open, const Look& look) {
    if (open < 0.08) {
        cairo_move_to(cr, cx - width / 2, cy);
        cairo_curve_to(cr, cx - width / 4, cy + width * 0.35, cx + width / 4, cy + width * 0.35,
                       cx + width / 2, cy);
        setColor(cr, look.lipstick ? hex(0xD81B60) : kOutline);
        cairo_set_line_width(cr, look.lipstick ? 6 : 4.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    double mh = 6 + open * width * 0.55;
    double mw = width * (0.75 + 0.15 * (1 - open));
    // The lower lip curves down through control points 1.3 mh below cy, and the upper edge bows
    // slightly above cy before the path closes.
    cairo_move_to(cr, cx - mw / 2, cy);
    cairo_curve_to(cr, cx - mw / 2, cy + mh * 1.3, cx + mw / 2, cy + mh * 1.3, cx + mw / 2, cy);
    cairo_curve_to(cr, cx + mw / 4, cy - mh * 0.25, cx - mw / 4, cy - mh * 0.25, cx - mw / 2, cy);
    cairo_close_path(cr);
    outlinedFill(cr, hex(0x8E1B1B), look.lipstick ? 5 : 3.5);
    if (look.lipstick) {
        cairo_move_to(cr, cx - mw / 2, cy);
        cairo_curve_to(cr, cx - mw / 2, cy + mh * 1.3, cx + mw / 2, cy + mh * 1.3, cx + mw / 2, cy);
        setColor(cr, hex(0xD81B60));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    // The clip reuses only the lower curve, so the tongue and the teeth strip stay inside the lip
    // line. The teeth strip is at most 7 points tall.
    cairo_save(cr);
    cairo_move_to(cr, cx - mw / 2, cy);
    cairo_curve_to(cr, cx - mw / 2, cy + mh * 1.3, cx + mw / 2, cy + mh * 1.3, cx + mw / 2, cy);
    cairo_close_path(cr);
    cairo_clip(cr);
    ellipse(cr, cx, cy + mh * 0.95, mw * 0.3, mh * 0.35);
    setColor(cr, hex(0xF06292));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - mw / 2, cy - 2, mw, std::min(7.0, mh * 0.3));
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A non-round head is 90% as wide as it is tall.
void headShape(cairo_t* cr, double cx, double cy, double r, const Look& look) {
    if (look.roundHead)
        circle(cr, cx, cy, r);
    else
        ellipse(cr, cx, cy, r * 0.9, r);
    outlinedFill(cr, look.skin, 5);
}

void faceFeatures(cairo_t* cr, double cx, double cy, double r, double blink, double mouth, const Look& look) {
    // Eye radius is 0.19 r, or 0.24 r for big eyes. The eyes sit 0.36 r either side of centre and
    // 0.12 r above it.
    double er = r * (look.bigEyes ? 0.24 : 0.19);
    eye(cr, cx - r * 0.36, cy - r * 0.12, er, blink, look);
    eye(cr, cx + r * 0.36, cy - r * 0.12, er, blink, look);
    // The lenses are drawn after the eyes and cover them completely.
    if (look.sunglasses) {
        for (int s : {-1, 1}) {
            roundedRect(cr, cx + s * r * 0.36 - r * 0.3, cy - r * 0.3, r * 0.6, r * 0.36, r * 0.12);
            outlinedFill(cr, hex(0x1A1A1A), 4);
        }
        // The bridge is stroked in kOutline because outlinedFill left that source set.
        cairo_move_to(cr, cx - r * 0.08, cy - r * 0.2);
        cairo_line_to(cr, cx + r * 0.08, cy - r * 0.2);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // The glint slides across the lenses instead of a blink.
        double gx = cx - r * 0.62 + blink * r * 1.1;
        cairo_move_to(cr, gx, cy - r * 0.26);
        cairo_line_to(cr, gx + r * 0.1, cy - r * 0.26);
        cairo_line_to(cr, gx - r * 0.02, cy - r * 0.0);
        cairo_line_to(cr, gx - r * 0.12, cy - r * 0.0);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_fill(cr);
    }
    // Both cheeks are one path, so a single translucent fill covers them.
    if (look.cheeks) {
        ellipse(cr, cx - r * 0.58, cy + r * 0.2, r * 0.13, r * 0.08);
        ellipse(cr, cx + r * 0.58, cy + r * 0.2, r * 0.13, r * 0.08);
        cairo_set_source_rgba(cr, 1, 0.35, 0.4, 0.45);
        cairo_fill(cr);
    }
    if (look.mustache) {
        // Each pass traces one half of the mustache, mirrored by s, and both halves are filled
        // together afterwards.
        for (int s : {-1, 1}) {
            cairo_move_to(cr, cx, cy + r * 0.2);
            cairo_curve_to(cr, cx + s * r * 0.2, cy + r * 0.1, cx + s * r * 0.4, cy + r * 0.3,
                           cx + s * r * 0.48, cy + r * 0.12);
            cairo_curve_to(cr, cx + s * r * 0.4, cy + r * 0.38, cx + s * r * 0.15, cy + r * 0.34, cx,
                           cy + r * 0.28);
            cairo_close_path(cr);
        }
        setColor(cr, hex(0x3E2723));
        cairo_fill(cr);
    }
    // The mouth is 0.55 r wide and drops from 0.38 r to 0.42 r below centre when there is a
    // mustache.
    mouthShape(cr, cx, cy + r * (look.mustache ? 0.42 : 0.38), r * 0.55, mouth, look);
}

// The ends lie 8 points below bottom, so the closing stroke along the canvas edge falls outside
// the picture.
void shoulders(cairo_t* cr, double cx, double bottom, double r, Rgb shirt) {
    cairo_move_to(cr, cx - r * 1.15, bottom + 8);
    cairo_curve_to(cr, cx - r * 1.1, bottom - r * 0.55, cx - r * 0.5, bottom - r * 0.65, cx,
                   bottom - r * 0.65);
    cairo_curve_to(cr, cx + r * 0.5, bottom - r * 0.65, cx + r * 1.1, bottom - r * 0.55, cx + r * 1.15,
                   bottom + 8);
    cairo_close_path(cr);
    outlinedFill(cr, shirt, 5);
}

void spikyHair(cairo_t* cr, double cx, double cy, double r, Rgb color) {
    // Spikes around the crown, a fringe line above the eyes.
    cairo_move_to(cr, cx - r * 1.0, cy - r * 0.05);
    // Walks the upper half of a circle, from angle pi to 2 pi, in 14 steps (15 points),
    // alternating between 0.98 r and 1.3 r. This gives 7 spike tips at the odd steps.
    const int spikes = 7;
    for (int i = 0; i <= spikes * 2; ++i) {
        double a = M_PI + i * M_PI / (spikes * 2);
        double rad = (i % 2) ? r * 1.3 : r * 0.98;
        cairo_line_to(cr, cx + rad * std::cos(a), cy + rad * std::sin(a));
    }
    // The fringe returns right to left and dips to cy - 0.55 r in the middle before closing at the
    // left start point.
    cairo_line_to(cr, cx + r * 1.0, cy - r * 0.05);
    cairo_curve_to(cr, cx + r * 0.75, cy - r * 0.5, cx + r * 0.3, cy - r * 0.42, cx, cy - r * 0.55);
    cairo_curve_to(cr, cx - r * 0.3, cy - r * 0.42, cx - r * 0.75, cy - r * 0.5, cx - r * 1.0, cy - r * 0.05);
    cairo_close_path(cr);
    outlinedFill(cr, color, 4);
}

// sweep moves a control point of the fringe sideways, which shifts where the fringe bends. The
// callers pass values from -0.6 to 0.5.
void capHair(cairo_t* cr, double cx, double cy, double r, Rgb color, double sweep) {
    cairo_move_to(cr, cx - r * 1.02, cy + r * 0.05);
    cairo_curve_to(cr, cx - r * 1.1, cy - r * 1.2, cx + r * 1.1, cy - r * 1.2, cx + r * 1.02, cy + r * 0.05);
    cairo_curve_to(cr, cx + r * 0.7, cy - r * 0.45, cx + r * sweep, cy - r * 0.55, cx - r * 0.2,
                   cy - r * 0.42);
    cairo_curve_to(cr, cx - r * 0.6, cy - r * 0.4, cx - r * 0.85, cy - r * 0.3, cx - r * 1.02, cy + r * 0.05);
    cairo_close_path(cr);
    outlinedFill(cr, color, 4);
}

} // namespace

void drawFaceFrame(cairo_t* cr, const std::string& face, double w, double h, double blink, double mouth,
                   double bob) {
    // r is 30% of the width, capped at 254 points, and the head centre sits in the middle of the
    // bottom 254 points of the canvas. For a 260 x 254 canvas, r = 76.2 and cy = 127 + bob; a
    // taller canvas only moves the head down.
    double cx = w / 2;
    double r = std::min(w, 254.0) * 0.30;
    double cy = (h - 254) + 254 * 0.5 + bob;
    double bottom = h;
    Look look;

    // Names not matched by any branch fall through to the plain head at the end.
    if (face == "默认") {
        look.skin = hex(0xFFD54F);
        shoulders(cr, cx, bottom, r * 0.9, hex(0xFF8A65));
        headShape(cr, cx, cy, r, look);
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
    } else if (face == "男人") {
        look.skin = hex(0xF2C09A);
        look.cheeks = false;
        look.roundHead = false;
        shoulders(cr, cx, bottom, r, hex(0x3F72AF));
        headShape(cr, cx, cy, r, look);
        capHair(cr, cx, cy, r, hex(0x2E1F18), 0.2);
        // The brows are drawn after the hair so they show on top of it; the faint ellipse added
        // after the features shades the chin.
        for (int s : {-1, 1}) {
            roundedRect(cr, cx + s * r * 0.36 - r * 0.2, cy - r * 0.42, r * 0.4, r * 0.09, r * 0.04);
            setColor(cr, hex(0x2E1F18));
            cairo_fill(cr);
        }
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
        ellipse(cr, cx, cy + r * 0.62, r * 0.42, r * 0.2);
        cairo_set_source_rgba(cr, 0.25, 0.18, 0.15, 0.18);
        cairo_fill(cr);
    } else if (face == "女人") {
        // The large hair ellipse comes before the shoulders and head, so it shows only around
        // them. The two gold dots at plus and minus 0.95 r are drawn over the head edge.
        look.skin = hex(0xFAD7BE);
        look.lashes = true;
        look.lipstick = true;
        ellipse(cr, cx, cy + r * 0.35, r * 1.25, r * 1.35);
        outlinedFill(cr, hex(0x7B4B2A), 4);
        shoulders(cr, cx, bottom, r * 0.9, hex(0xE91E63));
        headShape(cr, cx, cy, r * 0.95, look);
        capHair(cr, cx, cy, r * 0.97, hex(0x7B4B2A), -0.6);
        circle(cr, cx - r * 0.95, cy + r * 0.3, r * 0.08);
        circle(cr, cx + r * 0.95, cy + r * 0.3, r * 0.08);
        outlinedFill(cr, hex(0xFFD700), 2);
        faceFeatures(cr, cx, cy, r * 0.95, blink, mouth, look);
    } else if (face == "萝莉") {
        look.skin = hex(0xFFE3D3);
        look.bigEyes = true;
        // The side pieces and the star shapes are drawn before the head so that it overlaps them.
        for (int s : {-1, 1}) {
            ellipse(cr, cx + s * r * 1.15, cy + r * 0.3, r * 0.32, r * 0.62);
            outlinedFill(cr, hex(0xFFB74D), 4);
            starPath(cr, cx + s * r * 0.95, cy - r * 0.45, r * 0.22, r * 0.1, 4);
            outlinedFill(cr, hex(0xFF4081), 3);
        }
        shoulders(cr, cx, bottom, r * 0.85, hex(0xF8BBD0));
        headShape(cr, cx, cy, r, look);
        capHair(cr, cx, cy, r, hex(0xFFB74D), 0.5);
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
    } else if (face == "型男") {
        look.skin = hex(0xE5B48A);
        look.sunglasses = true;
        look.cheeks = false;
        look.roundHead = false;
        shoulders(cr, cx, bottom, r, hex(0x263238));
        // White triangle on the shirt below the head, drawn before the head so the chin covers its
        // top.
        cairo_move_to(cr, cx - r * 0.25, bottom - r * 0.62);
        cairo_line_to(cr, cx, bottom - r * 0.2);
        cairo_line_to(cr, cx + r * 0.25, bottom - r * 0.62);
        cairo_close_path(cr);
        outlinedFill(cr, {1, 1, 1}, 3);
        headShape(cr, cx, cy, r, look);
        spikyHair(cr, cx, cy - r * 0.05, r, hex(0x212121));
        // Blink is shown as the glint moving over the lenses.
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
    } else if (face == "慢的") {
        // Mouth movement is scaled by 0.7, and the two letters rise and fall with blink, by 6 and
        // 4 points at full blink.
        look.skin = hex(0x9CCC65);
        look.sleepy = true;
        ellipse(cr, cx, bottom - r * 0.2, r * 1.35, r * 0.75);
        outlinedFill(cr, hex(0x558B2F), 5);
        for (int i = -1; i <= 1; ++i) {
            starPath(cr, cx + i * r * 0.75, bottom - r * 0.35, r * 0.3, r * 0.26, 6);
            outlinedFill(cr, hex(0x7CB342), 3);
        }
        headShape(cr, cx, cy, r * 0.92, look);
        faceFeatures(cr, cx, cy, r * 0.92, blink, mouth * 0.7, look);
        // The same style is reused with a smaller size for the second letter.
        TextStyle z{30, true, hex(0x90CAF9), 1, true, hex(0x1E3A5F)};
        centredText(cr, "Z", cx + r * 1.05, cy - r * 0.85 + blink * 6, z);
        z.size = 20;
        centredText(cr, "z", cx + r * 1.35, cy - r * 1.2 + blink * 4, z);
    } else if (face == "快的") {
        look.skin = hex(0xFFFFFF);
        // The two long ovals are drawn in rotated frames tilted by plus and minus 0.3 rad;
        // save/restore keeps each rotation from reaching later shapes.
        for (int s : {-1, 1}) {
            cairo_save(cr);
            cairo_translate(cr, cx + s * r * 0.5, cy - r * 1.0);
            cairo_rotate(cr, s * 0.3);
            ellipse(cr, 0, 0, r * 0.24, r * 0.55);
            outlinedFill(cr, {1, 1, 1}, 4);
            ellipse(cr, 0, r * 0.05, r * 0.12, r * 0.38);
            setColor(cr, hex(0xF8BBD0));
            cairo_fill(cr);
            cairo_restore(cr);
        }
        // Four lines to the left of the head, 0.35 r apart. Even ones run from 1.35 r to 2.0 r
        // out, and odd ones from 1.5 r to 1.8 r, so the lines alternate long and short.
        for (int i = 0; i < 4; ++i) {
            double y = cy - r * 0.4 + i * r * 0.35;
            cairo_move_to(cr, cx - r * (1.35 + 0.15 * (i % 2)), y);
            cairo_line_to(cr, cx - r * (2.0 - 0.2 * (i % 2)), y);
        }
        setColor(cr, hex(0xFF9800));
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        shoulders(cr, cx, bottom, r * 0.85, hex(0xFF9800));
        headShape(cr, cx, cy, r, look);
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
        // Small pink oval 0.2 r below centre, drawn after the features so it sits on top of them.
        ellipse(cr, cx, cy + r * 0.2, r * 0.09, r * 0.06);
        setColor(cr, hex(0xFF80AB));
        cairo_fill(cr);
    } else if (face == "餐厅") {
        look.skin = hex(0xF5C8A0);
        look.mustache = true;
        shoulders(cr, cx, bottom, r, {1, 1, 1});
        // Three dots 0.2 r apart down the shirt front.
        for (int i = 0; i < 3; ++i) {
            circle(cr, cx + r * 0.15, bottom - r * 0.45 + i * r * 0.2, 4);
            setColor(cr, kOutline);
            cairo_fill(cr);
        }
        headShape(cr, cx, cy, r, look);
        // Chef's hat.
        cairo_rectangle(cr, cx - r * 0.6, cy - r * 1.15, r * 1.2, r * 0.45);
        outlinedFill(cr, {1, 1, 1}, 4);
        for (int i = -1; i <= 1; ++i) {
            circle(cr, cx + i * r * 0.42, cy - r * 1.2 - (i == 0 ? r * 0.1 : 0), r * 0.35);
            outlinedFill(cr, {1, 1, 1}, 4);
        }
        // This borderless white fill over the band and the lower puffs hides the inner outlines
        // where they overlap.
        cairo_rectangle(cr, cx - r * 0.58, cy - r * 1.2, r * 1.16, r * 0.5);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
    } else if (face == "下雨天") {
        look.skin = hex(0xFFE0B2);
        // The head sits 10 points lower than on the other faces to leave room for the umbrella.
        double hy = cy + 10;
        // Umbrella above the head.
        cairo_move_to(cr, cx - r * 1.5, hy - r * 0.95);
        cairo_curve_to(cr, cx - r * 1.4, hy - r * 2.3, cx + r * 1.4, hy - r * 2.3, cx + r * 1.5,
                       hy - r * 0.95);
        // Scalloped underside: four arcs, each 0.75 r wide, traced right to left and ending at the
        // canopy's left corner, where close_path meets the start.
        for (int i = 3; i >= 0; --i) {
            double x0 = cx - r * 1.5 + i * r * 0.75;
            cairo_curve_to(cr, x0 + r * 0.6, hy - r * 1.15, x0 + r * 0.15, hy - r * 1.15, x0, hy - r * 0.95);
        }
        cairo_close_path(cr);
        outlinedFill(cr, hex(0x42A5F5), 5);
        cairo_move_to(cr, cx, hy - r * 1.9);
        cairo_line_to(cr, cx, hy - r * 2.1);
        setColor(cr, kOutline);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        shoulders(cr, cx, bottom, r * 0.9, hex(0xFFCA28));
        headShape(cr, cx, hy, r * 0.9, look);
        capHair(cr, cx, hy, r * 0.92, hex(0x5D4037), 0.1);
        faceFeatures(cr, cx, hy, r * 0.9, blink, mouth, look);
        // Handle: a straight shaft down the right side, ending in a hook arc of radius 0.13 r.
        cairo_move_to(cr, cx + r * 1.05, hy - r * 0.95);
        cairo_line_to(cr, cx + r * 1.05, hy + r * 0.55);
        cairo_arc_negative(cr, cx + r * 0.92, hy + r * 0.55, r * 0.13, 0, M_PI);
        setColor(cr, kOutline);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // Five drops alternate sides, and each drop's height wraps within a 60-point band as blink
        // and mouth change. Example: drop 1 with blink 1 and mouth 0 gets 37 + 30 = 67, wrapped to
        // 7 points below hy - 0.6 r.
        for (int i = 0; i < 5; ++i) {
            double x = cx + (i % 2 ? 1 : -1) * r * (1.45 + 0.2 * (i % 3)),
                   y = hy - r * 0.6 + std::fmod(i * 37.0 + blink * 30 + mouth * 20, 60.0);
            cairo_move_to(cr, x, y - 8);
            cairo_curve_to(cr, x + 6, y, x + 6, y + 6, x, y + 6);
            cairo_curve_to(cr, x - 6, y + 6, x - 6, y, x, y - 8);
            cairo_set_source_rgba(cr, 0.4, 0.7, 1, 0.85);
            cairo_fill(cr);
        }
    } else if (face == "演唱会") {
        look.skin = hex(0xFFCC80);
        look.cheeks = true;
        shoulders(cr, cx, bottom, r, hex(0x7E57C2));
        headShape(cr, cx, cy, r, look);
        spikyHair(cr, cx, cy - r * 0.05, r * 0.98, hex(0xAB47BC));
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
        // Microphone in hand.
        cairo_move_to(cr, cx + r * 0.95, bottom - 10);
        cairo_line_to(cr, cx + r * 0.62, cy + r * 0.72);
        setColor(cr, hex(0x424242));
        cairo_set_line_width(cr, 12);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        circle(cr, cx + r * 0.56, cy + r * 0.62, r * 0.17);
        outlinedFill(cr, hex(0x9E9E9E), 4);
        TextStyle note{30, true, hex(0xFFEB3B), 1, true, kOutline};
        // The notes move in opposite directions with the mouth, by 10 and 8 points when it is
        // fully open.
        centredText(cr, "♪", cx - r * 1.25, cy - r * 0.8 - mouth * 10, note);
        centredText(cr, "♫", cx + r * 1.3, cy - r * 1.0 + mouth * 8, note);
    } else if (face == "收音机") {
        look.skin = hex(0xFF8A65);
        look.cheeks = false;
        // The antenna and its knob come first so that the body covers the antenna's base.
        cairo_move_to(cr, cx - r * 0.4, cy - r * 0.8);
        cairo_line_to(cr, cx + r * 0.9, cy - r * 1.55);
        setColor(cr, kOutline);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        circle(cr, cx + r * 0.9, cy - r * 1.55, 8);
        outlinedFill(cr, hex(0xF44336), 3);
        roundedRect(cr, cx - r * 1.25, cy - r * 0.8, r * 2.5, r * 1.9, r * 0.3);
        outlinedFill(cr, look.skin, 6);
        roundedRect(cr, cx - r * 1.05, cy + r * 0.3, r * 2.1, r * 0.6, r * 0.15);
        outlinedFill(cr, hex(0xFFE0B2), 3);
        for (int i = 0; i < 9; ++i) {
            cairo_move_to(cr, cx - r * 0.9 + i * r * 0.225, cy + r * 0.38);
            cairo_line_to(cr, cx - r * 0.9 + i * r * 0.225, cy + r * 0.82);
        }
        setColor(cr, kOutline, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The eyes and mouth are drawn directly instead of through faceFeatures, so they sit at
        // this body's own positions and get no cheeks.
        Look faceLook = look;
        eye(cr, cx - r * 0.45, cy - r * 0.3, r * 0.2, blink, faceLook);
        eye(cr, cx + r * 0.45, cy - r * 0.3, r * 0.2, blink, faceLook);
        mouthShape(cr, cx, cy + r * 0.02, r * 0.45, mouth, faceLook);
        // The value wraps into 0..1 and maps to cx - 0.8 r .. cx + 0.8 r. Example: an idle frame
        // with blink 1 gives 0.4, placed at cx - 0.16 r; a talking frame with mouth 0.6 and no
        // blink gives cx + 0.16 r.
        double needle = cx - r * 0.8 + std::fmod(blink * 0.4 + mouth, 1.0) * r * 1.6;
        cairo_move_to(cr, needle, cy + r * 0.34);
        cairo_line_to(cr, needle, cy + r * 0.86);
        setColor(cr, hex(0xD32F2F));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else {
        // Fallback: a plain head and features drawn with the default Look.
        headShape(cr, cx, cy, r, look);
        faceFeatures(cr, cx, cy, r, blink, mouth, look);
    }
}

} // namespace mkres
