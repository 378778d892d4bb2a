#pragma once
#include <cairo.h>
#include <nlohmann/json.hpp>
#include <string>

namespace mkres {

// Draws the still image described by a manifest entry ("art" and its parameters) on a
// canvas of w x h points. Unknown art styles draw a labelled button so that a name added
// to the manifest always gets a usable picture.
void drawArt(cairo_t* cr, double w, double h, const nlohmann::json& entry);

} // namespace mkres
