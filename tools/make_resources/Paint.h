#pragma once
#include <cairo.h>
#include <string>

namespace mkres {

struct Rgb {
    double r, g, b;
};

// Colour from 0xRRGGBB.
Rgb hex(unsigned v);
Rgb mix(Rgb a, Rgb b, double t);

// The app's palette: its warm orange, a darker one, and the ink of its texts.
inline const Rgb kBrand = hex(0xFF7A2F);
inline const Rgb kBrandDark = hex(0xE2531B);
inline const Rgb kInk = hex(0x4A3B33);
void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void fillVertical(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom);
// Fills the current path with a gradient pattern running from one colour to
// another; takes the pattern over.
void fillGradient(cairo_t* cr, cairo_pattern_t* pattern, Rgb from, Rgb to);
// A shadowed rounded panel inset on all sides, filled top to bottom with a
// gradient and outlined in a colour.
void framedPanel(cairo_t* cr, double w, double h, double inset, double radius, double shadow, Rgb top,
                 Rgb bottom, Rgb line, double lineWidth);
// Soft drop shadow under a rounded rectangle.
void shadowRect(cairo_t* cr, double x, double y, double w, double h, double r, double depth);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points);

struct TextStyle {
    double size = 14;
    bool bold = false;
    Rgb color{1, 1, 1};
    double alpha = 1.0;
    bool outline = false; // dark outline behind the text
    Rgb outlineColor{0, 0, 0};
};

// Draws text centred on (cx, cy) with the bundle's Chinese font.
void centredText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& style);
// Text wrapped to a width, centred horizontally, top at y; returns the height used.
double wrappedText(cairo_t* cr, const std::string& text, double x, double y, double width,
                   const TextStyle& style);
// The height wrappedText takes for the text, without drawing it.
double wrappedHeight(cairo_t* cr, const std::string& text, double width, const TextStyle& style);

} // namespace mkres
