/*
 * Draws a fixed set of small vector icons with cairo, chosen by name. icons() holds a static map
 * from name to a drawing lambda, and each lambda draws around the origin in units of u on a
 * 24-unit design grid, so most shapes stay within about ±11 units. drawIcon moves the origin to
 * the requested centre, derives u from the size, runs the lambda inside a pushed group and paints
 * the result. Names not in the map get a plain dot. The helpers stroke, head and eyesAndSmile are
 * shared by several icons.
 */
#include "tools/make_resources/Icons.h"

#include <cmath>
#include <functional>
#include <map>

namespace mkres {
namespace {

using IconFn = std::function<void(cairo_t*, double, Rgb)>; // drawn around (0, 0), unit u = s / 24

// Every stroked line in the icons goes through here, so all of them get round ends and corners;
// the width is set on each call and the stroke consumes the path.
void stroke(cairo_t* cr, double w) {
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Eyes sit at ±3.5u at height eyeY. The smile is an arc 1u lower from 0.15π to 0.85π, which in
// cairo's downward y runs along the bottom of the circle; r sets how wide it is.
void eyesAndSmile(cairo_t* cr, double u, double eyeY, double r, Rgb ink) {
    setColor(cr, ink);
    circle(cr, -3.5 * u, eyeY * u, 1.3 * u);
    circle(cr, 3.5 * u, eyeY * u, 1.3 * u);
    cairo_fill(cr);
    cairo_arc(cr, 0, eyeY * u + 1 * u, r * u, 0.15 * M_PI, 0.85 * M_PI);
    stroke(cr, 1.5 * u);
}

void head(cairo_t* cr, double u, Rgb skin, Rgb ink) {
    // A 9u circle centred 1u below the origin; fill_preserve keeps the path so the same outline is
    // then stroked in ink.
    circle(cr, 0, 1 * u, 9 * u);
    setColor(cr, skin);
    cairo_fill_preserve(cr);
    setColor(cr, ink);
    cairo_set_line_width(cr, 1.2 * u);
    cairo_stroke(cr);
}

const std::map<std::string, IconFn>& icons() {
    // Function-local static, built on the first call and shared by every later call.
    static const std::map<std::string, IconFn> table = {
        {"mic",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Capsule body: the corner radius is half the 8u width, so both ends are fully round.
             roundedRect(cr, -4 * u, -10 * u, 8 * u, 13 * u, 4 * u);
             cairo_fill(cr);
             // Cradle arc under the capsule, then the stand and the base as two sub-paths stroked
             // together.
             cairo_arc(cr, 0, 0, 7 * u, 0.05 * M_PI, 0.95 * M_PI);
             stroke(cr, 2 * u);
             cairo_move_to(cr, 0, 7 * u);
             cairo_line_to(cr, 0, 10 * u);
             cairo_move_to(cr, -4 * u, 10.5 * u);
             cairo_line_to(cr, 4 * u, 10.5 * u);
             stroke(cr, 2 * u);
         }},
        {"note",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Each note head is an ellipse. The circle is added under a 1.3× horizontal scale,
             // and because cairo keeps the path in device space, restore drops the scale but not
             // the shape, so both heads are filled together afterwards.
             cairo_save(cr);
             cairo_translate(cr, -5 * u, 6 * u);
             cairo_scale(cr, 1.3, 1);
             circle(cr, 0, 0, 3 * u);
             cairo_restore(cr);
             cairo_save(cr);
             cairo_translate(cr, 6 * u, 4 * u);
             cairo_scale(cr, 1.3, 1);
             circle(cr, 0, 0, 3 * u);
             cairo_restore(cr);
             cairo_fill(cr);
             // Stems and the upper beam as one open polyline, then a second beam below it.
             cairo_move_to(cr, -2 * u, 6 * u);
             cairo_line_to(cr, -2 * u, -9 * u);
             cairo_line_to(cr, 9.5 * u, -11 * u);
             cairo_line_to(cr, 9.5 * u, 4 * u);
             stroke(cr, 2 * u);
             cairo_move_to(cr, -2 * u, -5 * u);
             cairo_line_to(cr, 9.5 * u, -7 * u);
             stroke(cr, 2 * u);
         }},
        {"gear",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Eight teeth at 45° steps, each drawn in a rotated frame and restored so the next
             // rotation starts from zero.
             for (int i = 0; i < 8; ++i) {
                 cairo_save(cr);
                 cairo_rotate(cr, i * M_PI / 4);
                 roundedRect(cr, -2 * u, -11 * u, 4 * u, 6 * u, 1 * u);
                 cairo_fill(cr);
                 cairo_restore(cr);
             }
             circle(cr, 0, 0, 8 * u);
             cairo_fill(cr);
             // CLEAR punches the axle hole through the disc; OVER is set back so anything drawn
             // afterwards composites normally.
             cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
             circle(cr, 0, 0, 3.5 * u);
             cairo_fill(cr);
             cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
         }},
        {"wechat",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             cairo_save(cr);
             // The larger bubble is a widened ellipse with a tail triangle at its lower left; both
             // fill in one pass.
             cairo_translate(cr, -3 * u, -2 * u);
             cairo_scale(cr, 1.15, 1);
             circle(cr, 0, 0, 7.5 * u);
             cairo_restore(cr);
             cairo_move_to(cr, -8 * u, 3 * u);
             cairo_line_to(cr, -10 * u, 8 * u);
             cairo_line_to(cr, -4 * u, 5 * u);
             cairo_fill(cr);
             cairo_save(cr);
             cairo_translate(cr, 5 * u, 4 * u);
             cairo_scale(cr, 1.15, 1);
             circle(cr, 0, 0, 6 * u);
             cairo_restore(cr);
             cairo_fill(cr);
             cairo_move_to(cr, 9 * u, 8 * u);
             cairo_line_to(cr, 11 * u, 11 * u);
             cairo_line_to(cr, 6 * u, 9 * u);
             cairo_fill(cr);
             // The dots are semi-transparent black, so they read as darker shading on whatever ink
             // the bubbles use.
             cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
             circle(cr, -6 * u, -3.5 * u, 1.2 * u);
             circle(cr, -0.5 * u, -3.5 * u, 1.2 * u);
             circle(cr, 2.8 * u, 3 * u, 1 * u);
             circle(cr, 7.2 * u, 3 * u, 1 * u);
             cairo_fill(cr);
         }},
        {"qq",
         [](cairo_t* cr, double u, Rgb ink) {
             // A little penguin.
             setColor(cr, ink);
             cairo_save(cr);
             // Body ellipse narrowed to 0.85 of its width; the white belly and both eye whites
             // then share one fill.
             cairo_scale(cr, 0.85, 1);
             circle(cr, 0, 1 * u, 10 * u);
             cairo_restore(cr);
             cairo_fill(cr);
             cairo_set_source_rgb(cr, 1, 1, 1);
             cairo_save(cr);
             cairo_translate(cr, 0, 4 * u);
             cairo_scale(cr, 0.7, 0.75);
             circle(cr, 0, 0, 8 * u);
             cairo_restore(cr);
             circle(cr, -3 * u, -4 * u, 2.3 * u);
             circle(cr, 3 * u, -4 * u, 2.3 * u);
             cairo_fill(cr);
             setColor(cr, ink);
             // The pupils sit 0.5u right of the eye whites, so the penguin looks sideways.
             circle(cr, -2.5 * u, -4 * u, 1 * u);
             circle(cr, 3.5 * u, -4 * u, 1 * u);
             cairo_fill(cr);
             // Beak and scarf use fixed colours whatever the ink.
             cairo_set_source_rgb(cr, 1.0, 0.75, 0.1);
             cairo_move_to(cr, -2.5 * u, -1 * u);
             cairo_line_to(cr, 2.5 * u, -1 * u);
             cairo_line_to(cr, 0, 1.2 * u);
             cairo_fill(cr);
             cairo_set_source_rgb(cr, 0.9, 0.15, 0.1);
             roundedRect(cr, -7 * u, 1.5 * u, 14 * u, 2.5 * u, 1 * u);
             cairo_fill(cr);
         }},
        {"moments",
         [](cairo_t* cr, double u, Rgb ink) {
             Rgb petals[] = {hex(0xF44336), hex(0xFFC107), hex(0x4CAF50),
                             hex(0x2196F3), hex(0x9C27B0), hex(0xFF9800)};
             // Six petals at 60° steps, each a closed curve from the centre, tinted by mix of its
             // own colour and ink at 0.15.
             for (int i = 0; i < 6; ++i) {
                 cairo_save(cr);
                 cairo_rotate(cr, i * M_PI / 3);
                 setColor(cr, mix(petals[i], ink, 0.15));
                 cairo_move_to(cr, 0, 0);
                 cairo_curve_to(cr, 9 * u, -2 * u, 10 * u, -9 * u, 2 * u, -10 * u);
                 cairo_close_path(cr);
                 cairo_fill(cr);
                 cairo_restore(cr);
             }
             // The white centre covers the point where the petals meet.
             cairo_set_source_rgb(cr, 1, 1, 1);
             circle(cr, 0, 0, 3 * u);
             cairo_fill(cr);
         }},
        {"star",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Five-point starPath centred 1u below the origin.
             starPath(cr, 0, 1 * u, 11 * u, 4.8 * u, 5);
             cairo_fill(cr);
         }},
        {"coin",
         [](cairo_t* cr, double u, Rgb) {
             // Always gold, so it reads on any background.
             setColor(cr, hex(0xFFC107));
             // The ink argument is unnamed and unused; the face, rim and sign all use fixed
             // colours.
             circle(cr, 0, 0, 10 * u);
             cairo_fill(cr);
             setColor(cr, hex(0xB07A00));
             circle(cr, 0, 0, 7.5 * u);
             cairo_set_line_width(cr, 1.2 * u);
             cairo_stroke(cr);
             // Yen sign centred on the coin in the rim colour.
             centredText(cr, "¥", 0, 0, {12 * u, true, hex(0xB07A00)});
         }},
        {"smile",
         [](cairo_t* cr, double u, Rgb ink) {
             head(cr, u, hex(0xFFD54F), ink);
             // Eyes at -1u with the widest smile, 4.5u.
             eyesAndSmile(cr, u, -1, 4.5, ink);
         }},
        {"man",
         [](cairo_t* cr, double u, Rgb ink) {
             head(cr, u, hex(0xF5C7A0), ink);
             setColor(cr, hex(0x3E2723));
             // Hair is the arc of a 9.3u circle from 1.05π to 1.95π, its upper part in y-down
             // coordinates, closed by a chord. It is centred 1u above the head, so it overlaps the
             // top of the head's outline.
             cairo_arc(cr, 0, 0, 9.3 * u, M_PI * 1.05, M_PI * 1.95);
             cairo_close_path(cr);
             cairo_fill(cr);
             eyesAndSmile(cr, u, 1, 3.5, ink);
         }},
        {"woman",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, hex(0x6D4C41));
             // Hair backdrop drawn before the head so the face covers it; the 9u corner radius
             // makes it nearly round.
             roundedRect(cr, -11 * u, -8 * u, 22 * u, 19 * u, 9 * u);
             cairo_fill(cr);
             head(cr, u, hex(0xFAD2B4), ink);
             setColor(cr, hex(0x6D4C41));
             cairo_arc(cr, 0, 0, 9.3 * u, M_PI * 1.0, M_PI * 1.75);
             cairo_close_path(cr);
             cairo_fill(cr);
             // The smile uses a fixed pink instead of ink.
             eyesAndSmile(cr, u, 1, 3.2, hex(0xD81B60));
         }},
        {"girl",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, hex(0xFFB300));
             // Two side buns behind the head, then a fringe arc, blush circles at 60% alpha and a
             // narrow 2.5u smile.
             circle(cr, -10 * u, -3 * u, 4 * u);
             circle(cr, 10 * u, -3 * u, 4 * u);
             cairo_fill(cr);
             head(cr, u, hex(0xFFE0CC), ink);
             setColor(cr, hex(0xFFB300));
             cairo_arc(cr, 0, 0, 9.3 * u, M_PI * 1.1, M_PI * 1.9);
             cairo_close_path(cr);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 1, 0.4, 0.5, 0.6);
             circle(cr, -6 * u, 4 * u, 1.8 * u);
             circle(cr, 6 * u, 4 * u, 1.8 * u);
             cairo_fill(cr);
             eyesAndSmile(cr, u, 1, 2.5, ink);
         }},
        {"cool",
         [](cairo_t* cr, double u, Rgb ink) {
             head(cr, u, hex(0xE0AC80), ink);
             setColor(cr, hex(0x212121));
             // Five spikes 3.5u apart for i from -2 to 2, each a triangle reaching 2.5u to either
             // side and up to -12u; all are collected into one path and filled once.
             for (int i = -2; i <= 2; ++i) {
                 cairo_move_to(cr, i * 3.5 * u - 2.5 * u, -6 * u);
                 cairo_line_to(cr, i * 3.5 * u, -12 * u);
                 cairo_line_to(cr, i * 3.5 * u + 2.5 * u, -6 * u);
             }
             cairo_fill(cr);
             // Two lens rectangles and a thin bridge, then an arc shifted 1u right as a one-sided
             // grin.
             roundedRect(cr, -8 * u, -2 * u, 7 * u, 4.5 * u, 1.5 * u);
             roundedRect(cr, 1 * u, -2 * u, 7 * u, 4.5 * u, 1.5 * u);
             cairo_fill(cr);
             cairo_move_to(cr, -1 * u, -1 * u);
             cairo_line_to(cr, 1 * u, -1 * u);
             stroke(cr, 1 * u);
             cairo_arc(cr, 1 * u, 5 * u, 3 * u, 0.1 * M_PI, 0.7 * M_PI);
             stroke(cr, 1.4 * u);
         }},
        {"turtle",
         [](cairo_t* cr, double u, Rgb ink) {
             // Head and two feet are drawn first so the shell covers their inner parts.
             setColor(cr, hex(0x8BC34A));
             circle(cr, 8 * u, 2 * u, 3.5 * u);
             circle(cr, -6 * u, 8 * u, 2 * u);
             circle(cr, 5 * u, 8 * u, 2 * u);
             cairo_fill(cr);
             setColor(cr, hex(0x2E7D32));
             // The shell is the π to 2π half of a 9u circle, the upper half in y-down coordinates,
             // closed across its base.
             cairo_arc(cr, -1 * u, 6 * u, 9 * u, M_PI, 2 * M_PI);
             cairo_close_path(cr);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
             // A six-point starPath stroked in 35% white forms the shell pattern.
             starPath(cr, -1 * u, 1 * u, 4 * u, 3 * u, 6);
             stroke(cr, 1 * u);
             setColor(cr, ink);
             circle(cr, 9 * u, 1 * u, 0.8 * u);
             cairo_fill(cr);
         }},
        {"rabbit",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, hex(0xFFFFFF));
             cairo_save(cr);
             // Ears are circles squashed to 0.4 width and tilted ±0.2 radians. Their paths stay in
             // the current path with the face circle, so fill_preserve and the stroke outline all
             // three together.
             cairo_translate(cr, -3.5 * u, -8 * u);
             cairo_rotate(cr, -0.2);
             cairo_scale(cr, 0.4, 1);
             circle(cr, 0, 0, 6 * u);
             cairo_restore(cr);
             cairo_save(cr);
             cairo_translate(cr, 3.5 * u, -8 * u);
             cairo_rotate(cr, 0.2);
             cairo_scale(cr, 0.4, 1);
             circle(cr, 0, 0, 6 * u);
             cairo_restore(cr);
             circle(cr, 0, 4 * u, 7.5 * u);
             cairo_fill_preserve(cr);
             setColor(cr, ink);
             cairo_set_line_width(cr, 1 * u);
             cairo_stroke(cr);
             circle(cr, -3 * u, 3 * u, 1 * u);
             circle(cr, 3 * u, 3 * u, 1 * u);
             cairo_fill(cr);
             // The pink nose is drawn last so it sits on top.
             cairo_set_source_rgb(cr, 1, 0.5, 0.6);
             circle(cr, 0, 6 * u, 1.2 * u);
             cairo_fill(cr);
         }},
        {"car",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Body, then the cabin trapezoid, then an inset window at 80% white, then dark wheels
             // overlapping the body's lower edge.
             roundedRect(cr, -11 * u, -1 * u, 22 * u, 7 * u, 2 * u);
             cairo_fill(cr);
             cairo_move_to(cr, -6 * u, -1 * u);
             cairo_line_to(cr, -3.5 * u, -7 * u);
             cairo_line_to(cr, 4 * u, -7 * u);
             cairo_line_to(cr, 7 * u, -1 * u);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
             cairo_move_to(cr, -4.5 * u, -1.5 * u);
             cairo_line_to(cr, -2.8 * u, -5.5 * u);
             cairo_line_to(cr, 3.3 * u, -5.5 * u);
             cairo_line_to(cr, 5.2 * u, -1.5 * u);
             cairo_fill(cr);
             cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
             circle(cr, -6 * u, 6.5 * u, 3 * u);
             circle(cr, 6 * u, 6.5 * u, 3 * u);
             cairo_fill(cr);
         }},
        {"cart",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Handle and basket as one open polyline stroked at 2u, with two filled wheels below.
             cairo_move_to(cr, -11 * u, -8 * u);
             cairo_line_to(cr, -7 * u, -8 * u);
             cairo_line_to(cr, -4 * u, 4 * u);
             cairo_line_to(cr, 8 * u, 4 * u);
             cairo_line_to(cr, 10 * u, -4 * u);
             cairo_line_to(cr, -5.5 * u, -4 * u);
             stroke(cr, 2 * u);
             circle(cr, -3 * u, 8 * u, 1.8 * u);
             circle(cr, 7 * u, 8 * u, 1.8 * u);
             cairo_fill(cr);
         }},
        {"chef",
         [](cairo_t* cr, double u, Rgb ink) {
             head(cr, u, hex(0xF8CBA0), ink);
             cairo_set_source_rgb(cr, 1, 1, 1);
             // Hat built from three puffs plus a band rectangle, filled white and then outlined
             // from the same path with setColor(ink, 0.5).
             circle(cr, -5 * u, -9 * u, 4.5 * u);
             circle(cr, 0, -11 * u, 5 * u);
             circle(cr, 5 * u, -9 * u, 4.5 * u);
             cairo_rectangle(cr, -7 * u, -9 * u, 14 * u, 5 * u);
             cairo_fill_preserve(cr);
             setColor(cr, ink, 0.5);
             cairo_set_line_width(cr, 0.8 * u);
             cairo_stroke(cr);
             eyesAndSmile(cr, u, 1.5, 3.5, ink);
             setColor(cr, ink);
             // Moustache from two curves that meet at the centre.
             cairo_move_to(cr, -4 * u, 5 * u);
             cairo_curve_to(cr, -2 * u, 3.5 * u, 0, 4.5 * u, 0, 4.5 * u);
             cairo_curve_to(cr, 0, 4.5 * u, 2 * u, 3.5 * u, 4 * u, 5 * u);
             stroke(cr, 1.2 * u);
         }},
        {"umbrella",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Canopy is the upper half of an 11u circle closed by its chord.
             cairo_arc(cr, 0, -1 * u, 11 * u, M_PI, 2 * M_PI);
             cairo_close_path(cr);
             cairo_fill(cr);
             cairo_move_to(cr, 0, -1 * u);
             cairo_line_to(cr, 0, 8 * u);
             // arc_negative from angle 0 to π around a centre 2u left of the shaft's end forms the
             // hook, in the same stroke as the shaft.
             cairo_arc_negative(cr, -2 * u, 8 * u, 2 * u, 0, M_PI);
             stroke(cr, 1.6 * u);
             cairo_set_source_rgb(cr, 0.35, 0.7, 1);
             for (int i = 0; i < 3; ++i) {
                 // Three drops at x = -8u, 0 and 8u; i % 2 drops the middle one 3u lower, giving y
                 // = 5u, 8u, 5u.
                 double x = -8 * u + i * 8 * u, y = 5 * u + (i % 2) * 3 * u;
                 cairo_move_to(cr, x, y - 2 * u);
                 // Each drop is two Béziers from its top point out to one side and back.
                 cairo_curve_to(cr, x + 1.5 * u, y, x + 1.5 * u, y + 1.5 * u, x, y + 1.5 * u);
                 cairo_curve_to(cr, x - 1.5 * u, y + 1.5 * u, x - 1.5 * u, y, x, y - 2 * u);
                 cairo_fill(cr);
             }
         }},
        {"micstand",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Mic head, a slanted handle stroked out from under it, and a fixed-colour star at
             // the upper right.
             circle(cr, -3 * u, -6 * u, 4.5 * u);
             cairo_fill(cr);
             cairo_move_to(cr, -1 * u, -3 * u);
             cairo_line_to(cr, 6 * u, 10 * u);
             stroke(cr, 2.5 * u);
             cairo_set_source_rgb(cr, 1, 0.85, 0.2);
             starPath(cr, 7 * u, -7 * u, 4 * u, 1.8 * u, 5);
             cairo_fill(cr);
         }},
        {"radio",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // The antenna is drawn first so the body covers its lower end.
             cairo_move_to(cr, -6 * u, -4 * u);
             cairo_line_to(cr, 6 * u, -11 * u);
             stroke(cr, 1.4 * u);
             roundedRect(cr, -11 * u, -4 * u, 22 * u, 14 * u, 2.5 * u);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
             circle(cr, -4.5 * u, 3 * u, 4.5 * u);
             cairo_fill(cr);
             setColor(cr, ink);
             // The speaker is a light disc with an ink centre; then three grille bars at y = -1u,
             // 2u and 5u are filled together.
             circle(cr, -4.5 * u, 3 * u, 2 * u);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
             for (int i = 0; i < 3; ++i)
                 cairo_rectangle(cr, 2 * u, (-1 + i * 3) * u, 7 * u, 1.3 * u);
             cairo_fill(cr);
         }},
        {"sliders",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             for (int i = 0; i < 3; ++i) {
                 // Tracks at x = -7u, 0 and 7u; the knob centres at y = -3u, 5u and -6u are picked
                 // per i.
                 double x = (-7 + i * 7) * u;
                 cairo_move_to(cr, x, -10 * u);
                 cairo_line_to(cr, x, 10 * u);
                 stroke(cr, 1.6 * u);
                 double y = (i == 0 ? -3 : i == 1 ? 5 : -6) * u;
                 roundedRect(cr, x - 3 * u, y - 2 * u, 6 * u, 4 * u, 1.5 * u);
                 cairo_fill(cr);
             }
         }},
        {"alien",
         [](cairo_t* cr, double u, Rgb ink) {
             cairo_set_source_rgb(cr, 0.45, 0.85, 0.35);
             cairo_save(cr);
             // The head is a circle stretched 1.2× vertically under a temporary scale.
             cairo_scale(cr, 1, 1.2);
             circle(cr, 0, 0, 9 * u);
             cairo_restore(cr);
             cairo_fill(cr);
             setColor(cr, ink);
             cairo_move_to(cr, -3 * u, -10 * u);
             cairo_line_to(cr, -6 * u, -13 * u);
             cairo_move_to(cr, 3 * u, -10 * u);
             cairo_line_to(cr, 6 * u, -13 * u);
             stroke(cr, 1 * u);
             // The eyes mirror each other: side flips both the offset and the tilt, and both
             // ellipses fill in one call.
             for (int side : {-1, 1}) {
                 cairo_save(cr);
                 cairo_translate(cr, side * 4 * u, -1 * u);
                 cairo_rotate(cr, side * 0.5);
                 cairo_scale(cr, 1, 0.55);
                 circle(cr, 0, 0, 3.5 * u);
                 cairo_restore(cr);
             }
             cairo_fill(cr);
             cairo_arc(cr, 0, 4 * u, 2 * u, 0.2 * M_PI, 0.8 * M_PI);
             stroke(cr, 1 * u);
         }},
        {"play",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // The triangle spans x from -4u to 8u, so its visual centre sits near the origin.
             cairo_move_to(cr, -4 * u, -7 * u);
             cairo_line_to(cr, 8 * u, 0);
             cairo_line_to(cr, -4 * u, 7 * u);
             cairo_close_path(cr);
             cairo_fill(cr);
         }},
        {"pause",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             roundedRect(cr, -6 * u, -7 * u, 4 * u, 14 * u, 1 * u);
             roundedRect(cr, 2 * u, -7 * u, 4 * u, 14 * u, 1 * u);
             cairo_fill(cr);
         }},
        {"share",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Connecting lines first, so the three dots drawn on top hide the line ends.
             cairo_move_to(cr, 5 * u, -6 * u);
             cairo_line_to(cr, -5 * u, 0);
             cairo_line_to(cr, 5 * u, 6 * u);
             stroke(cr, 1.8 * u);
             circle(cr, 5 * u, -6 * u, 3 * u);
             circle(cr, -5 * u, 0, 3 * u);
             circle(cr, 5 * u, 6 * u, 3 * u);
             cairo_fill(cr);
         }},
        {"delete",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Lid line, handle outline, an open can body and three grooves at x = -2.5u, 0 and
             // 2.5u, each stroked at its own width.
             cairo_move_to(cr, -8 * u, -6 * u);
             cairo_line_to(cr, 8 * u, -6 * u);
             stroke(cr, 1.8 * u);
             cairo_rectangle(cr, -3 * u, -9 * u, 6 * u, 3 * u);
             stroke(cr, 1.5 * u);
             cairo_move_to(cr, -6 * u, -5 * u);
             cairo_line_to(cr, -5 * u, 9 * u);
             cairo_line_to(cr, 5 * u, 9 * u);
             cairo_line_to(cr, 6 * u, -5 * u);
             stroke(cr, 1.8 * u);
             for (int i = -1; i <= 1; ++i) {
                 cairo_move_to(cr, i * 2.5 * u, -2 * u);
                 cairo_line_to(cr, i * 2.5 * u, 6 * u);
             }
             stroke(cr, 1.2 * u);
         }},
        {"back",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // A single chevron; stroke's round join softens the tip.
             cairo_move_to(cr, 3 * u, -8 * u);
             cairo_line_to(cr, -5 * u, 0);
             cairo_line_to(cr, 3 * u, 8 * u);
             stroke(cr, 2.6 * u);
         }},
        {"close",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Two diagonals as separate sub-paths in one stroke.
             cairo_move_to(cr, -6 * u, -6 * u);
             cairo_line_to(cr, 6 * u, 6 * u);
             cairo_move_to(cr, 6 * u, -6 * u);
             cairo_line_to(cr, -6 * u, 6 * u);
             stroke(cr, 2.6 * u);
         }},
        {"video",
         [](cairo_t* cr, double u, Rgb ink) {
             setColor(cr, ink);
             // Camera body, then the lens wedge on its right.
             roundedRect(cr, -11 * u, -7 * u, 15 * u, 14 * u, 3 * u);
             cairo_fill(cr);
             cairo_move_to(cr, 5 * u, -1 * u);
             cairo_line_to(cr, 11 * u, -6 * u);
             cairo_line_to(cr, 11 * u, 6 * u);
             cairo_line_to(cr, 5 * u, 1 * u);
             cairo_close_path(cr);
             cairo_fill(cr);
         }},
    };
    return table;
}

} // namespace

void drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, Rgb ink) {
    // Drawn in a group so that cut-outs only clear the icon itself.
    cairo_push_group(cr);
    // Saved inside the group so the translation is undone before the group is popped.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Icons are designed on a 24-unit grid: s = 48 gives u = 2, so the gear's teeth reach 11u = 22
    // pixels from the centre.
    double u = s / 24.0;
    auto it = icons().find(name);
    if (it != icons().end()) {
        it->second(cr, u, ink);
    } else {
        // Unknown names still draw something: a dot of radius 6u in ink.
        setColor(cr, ink);
        circle(cr, 0, 0, 6 * u);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Composites the finished icon onto the target; afterwards the group pattern remains cr's
    // source.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

} // namespace mkres
