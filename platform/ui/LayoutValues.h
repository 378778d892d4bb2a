#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <nlohmann/json.hpp>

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

} // namespace ui
