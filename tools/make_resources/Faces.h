#pragma once
#include <cairo.h>
#include <string>

namespace mkres {

// One frame of a preset character: `blink` 0 (eyes open) to 1 (closed), `mouth` 0 (closed
// smile) to 1 (wide open), `bob` a small vertical offset in points. The canvas is w x h points.
void drawFaceFrame(cairo_t* cr, const std::string& face, double w, double h, double blink, double mouth,
                   double bob);

} // namespace mkres
