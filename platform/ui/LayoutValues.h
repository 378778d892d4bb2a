#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace ui {

// Values as written in layout files. Each returns nothing when the value has
// the wrong shape.
std::optional<Color> parseColor(const nlohmann::json& v);       // [r,g,b(,a)] in 0..1 or a name ("white")
std::optional<Rect> parseRect(const nlohmann::json& v);         // [x,y,w,h]
std::optional<Point> parsePoint(const nlohmann::json& v);       // [x,y]
std::optional<Size> parseSize(const nlohmann::json& v);         // [w,h]
std::optional<EdgeInsets> parseInsets(const nlohmann::json& v); // [top,left,bottom,right]
std::optional<Font> parseFont(const nlohmann::json& v);         // {"name":..,"size":..,"bold":..} or a size
std::optional<TextAlignment> parseAlignment(const nlohmann::json& v); // "left", "center", ...
std::optional<LineBreakMode> parseLineBreak(const nlohmann::json& v); // "wordWrap", "tailTruncation", ...
// Autoresizing bits: a number (0 to 63) or a list of rule names
// ["flexibleTopMargin", "flexibleWidth", ...]; an empty list is none.
std::optional<uint32_t> parseAutoresizingMask(const nlohmann::json& v);

} // namespace ui
