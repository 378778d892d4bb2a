/*
 * Plain value types for 2-D layout, drawing and animation: points, sizes, rectangles, insets,
 * affine transforms and RGBA colours, plus a linear interpolation for each. Rect keeps its origin
 * and size as given and works out every edge with min and max, so its queries also hold for
 * negative sizes. AffineTransform maps row vectors, concat puts the receiver's step first, and the
 * scaled, rotated and translated helpers put their new step before the existing transform. Each
 * lerp blends field by field with the same unclamped factor.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle with its origin at the top-left; width and height may be
// negative on input and are normalised by `standardized`.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    // Stores the values as given; a negative width or height stays negative until `standardized`
    // is called.
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Taking the smaller of the two edges lets a negative size work: x 10 with width -4 gives minX
    // 6 and maxX 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    // No min is needed here, since half a negative width moves left from the origin: x 10, width
    // -4 gives 8.
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    // Only a zero side counts as empty; a negative width or height does not.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Rebuilds from the edges, so x 10, width -4 becomes x 6, width 4.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    // Half-open on the far edges, as the phone does.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Inclusive on every edge, unlike `contains`, so a rectangle contains itself.
    bool containsRect(const Rect& r) const {
        return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
    }
    // Strict comparisons, so rectangles that only share an edge do not intersect: {0,0,10,10} and
    // {10,0,5,5} give 10 < 10, false.
    bool intersects(const Rect& r) const {
        return minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
    }
    Rect intersection(const Rect& r) const {
        // Disjoint or edge-touching rectangles give the default rectangle, zero size at (0,0).
        if (!intersects(r)) return {};
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        return {x0, y0, std::min(maxX(), r.maxX()) - x0, std::min(maxY(), r.maxY()) - y0};
    }
    // Empty rectangles are not skipped: a union with a zero-size rectangle at (0,0) stretches the
    // result out to (0,0).
    Rect unionWith(const Rect& r) const {
        double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
        return {x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Positive values shrink the rectangle on both sides; an inset larger than half a side leaves
    // that side negative.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
    // Positive insets shrink the rectangle and negative ones grow it, each edge moved by its own
    // value.
    Rect apply(const Rect& r) const {
        return {r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom};
    }
};

// 2-D affine transform [a b 0; c d 0; tx ty 1] applied to row vectors, as the
// phone's CGAffineTransform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // With the row-vector rule, rotation(pi/2) sends (1,0) to about (0,1) and (0,1) to about
    // (-1,0).
    static AffineTransform rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `t`.
    AffineTransform concat(const AffineTransform& t) const {
        // Product of the two matrices with this one on the left:
        // translation(5,0).concat(scale(2,2)) sends (1,0) first to (6,0) and then to (12,0).
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // The new step goes first and this transform second: translation(5,0).scaled(2,2) sends (1,0)
    // to (2,0) and then to (7,0).
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        // A singular transform (determinant 0) is returned unchanged, so the caller gets back the
        // same matrix.
        if (det == 0) return *this;
        // Closed-form inverse of the 2x2 part with the translation carried through; scale(2,4)
        // inverts to scale(0.5,0.25).
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Uses only the linear part, so translation has no effect; a rotation or flip can yield
    // negative components.
    Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Bounding box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        // All four corners are mapped because under rotation any one of them can be the extreme in
        // x or y.
        Point p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                      apply({r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// RGBA colour with components in 0..1.
struct Color {
    double r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color&) const = default;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Divides each channel by 255 without clamping, so 255 gives 1 and 128 gives about 0.502.
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    static Color white(double w, double a = 1) { return {w, w, w, a}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }
    static Color purple() { return {0.5, 0, 0.5, 1}; }
    static Color brown() { return {0.6, 0.4, 0.2, 1}; }
    static Color cyan() { return {0, 1, 1, 1}; }
    static Color magenta() { return {1, 0, 1, 1}; }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// t is not clamped: 0 gives a, 1 gives b, and values outside 0..1 extrapolate.
inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
inline Point lerp(Point a, Point b, double t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}
inline Size lerp(Size a, Size b, double t) {
    return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
}
inline Rect lerp(const Rect& a, const Rect& b, double t) {
    return {lerp(a.origin, b.origin, t), lerp(a.size, b.size, t)};
}
// Plain per-channel blend on straight (non-premultiplied) components, alpha included.
inline Color lerp(const Color& a, const Color& b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
// Blends matrix entries rather than angles: halfway from identity to rotation(pi), a and d go from
// 1 to -1 and become 0, which collapses every point onto the translation.
inline AffineTransform lerp(const AffineTransform& x, const AffineTransform& y, double t) {
    return {lerp(x.a, y.a, t), lerp(x.b, y.b, t),   lerp(x.c, y.c, t),
            lerp(x.d, y.d, t), lerp(x.tx, y.tx, t), lerp(x.ty, y.ty, t)};
}

} // namespace ui
