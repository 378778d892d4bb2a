/*
 * Turns layout-file JSON values into geometry, colours, fonts and enum values, giving nothing when
 * the shape is wrong. Arrays of a fixed count of numbers build colours, rects, points, sizes and
 * insets; strings are looked up in small name tables; fonts come from a bare size or an object
 * whose keys are each optional; autoresizing masks come from a number or a list of names.
 */
#include "platform/ui/LayoutValues.h"

#include "platform/ui/View.h"

#include <string>
#include <utility>

namespace ui {

namespace {

// True only for an array of exactly n numbers: for n = 3, [0, 0, 1] passes, while [0, "0", 1] and
// [0, 0] do not.
bool numbers(const nlohmann::json& v, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (auto& x : v) {
        if (!x.is_number()) return false;
    }
    return true;
}

// Matches the whole string exactly, case included, against the table in order; a non-string or an
// unknown name gives nothing.
template <class T, size_t N>
std::optional<T> byName(const nlohmann::json& v, const std::pair<const char*, T> (&table)[N]) {
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    for (auto& [name, value] : table) {
        if (s == name) return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<Color> parseColor(const nlohmann::json& v) {
    if (numbers(v, 3) || numbers(v, 4)) {
        // Alpha is 1 when only three components are given; components are taken as they come, with
        // no range check.
        double a = v.size() == 4 ? v[3].get<double>() : 1.0;
        return Color{v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), a};
    }
    static const std::pair<const char*, Color> named[] = {
        {"clear", Color::clear()},   {"white", Color::white()},         {"black", Color::black()},
        {"gray", Color::gray()},     {"lightGray", Color::lightGray()}, {"darkGray", Color::darkGray()},
        {"red", Color::red()},       {"green", Color::green()},         {"blue", Color::blue()},
        {"yellow", Color::yellow()}, {"orange", Color::orange()},       {"purple", Color::purple()},
        {"brown", Color::brown()},   {"cyan", Color::cyan()},           {"magenta", Color::magenta()}};
    // Anything that is not three or four numbers is tried as a colour name.
    return byName(v, named);
}

std::optional<Rect> parseRect(const nlohmann::json& v) {
    if (!numbers(v, 4)) return std::nullopt;
    return Rect(v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>());
}

std::optional<Point> parsePoint(const nlohmann::json& v) {
    if (!numbers(v, 2)) return std::nullopt;
    return Point{v[0].get<double>(), v[1].get<double>()};
}

std::optional<Size> parseSize(const nlohmann::json& v) {
    if (!numbers(v, 2)) return std::nullopt;
    return Size{v[0].get<double>(), v[1].get<double>()};
}

std::optional<EdgeInsets> parseInsets(const nlohmann::json& v) {
    if (!numbers(v, 4)) return std::nullopt;
    return EdgeInsets{v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v[3].get<double>()};
}

std::optional<Font> parseFont(const nlohmann::json& v) {
    // A bare number is a system font of that size.
    if (v.is_number()) return Font::system(v.get<double>());
    if (!v.is_object()) return std::nullopt;
    // Keys absent from the object keep the default Font's values, while a key present with the
    // wrong type rejects the whole font: {"size": 14} gives a default-named font at 14, {"size":
    // "14"} gives nothing.
    Font f;
    auto name = v.find("name");
    auto size = v.find("size");
    auto bold = v.find("bold");
    if (name != v.end()) {
        if (!name->is_string()) return std::nullopt;
        f.name = name->get<std::string>();
    }
    if (size != v.end()) {
        if (!size->is_number()) return std::nullopt;
        f.size = size->get<double>();
    }
    if (bold != v.end()) {
        if (!bold->is_boolean()) return std::nullopt;
        f.bold = bold->get<bool>();
    }
    return f;
}

std::optional<TextAlignment> parseAlignment(const nlohmann::json& v) {
    static const std::pair<const char*, TextAlignment> table[] = {{"left", TextAlignment::Left},
                                                                  {"center", TextAlignment::Center},
                                                                  {"right", TextAlignment::Right},
                                                                  {"justified", TextAlignment::Justified},
                                                                  {"natural", TextAlignment::Natural}};
    return byName(v, table);
}

std::optional<LineBreakMode> parseLineBreak(const nlohmann::json& v) {
    static const std::pair<const char*, LineBreakMode> table[] = {
        {"wordWrap", LineBreakMode::WordWrap},
        {"charWrap", LineBreakMode::CharWrap},
        {"clip", LineBreakMode::Clip},
        {"headTruncation", LineBreakMode::TruncateHead},
        {"tailTruncation", LineBreakMode::TruncateTail},
        {"middleTruncation", LineBreakMode::TruncateMiddle}};
    return byName(v, table);
}

std::optional<uint32_t> parseAutoresizingMask(const nlohmann::json& v) {
    // An unsigned number is the mask itself and is rejected, not cut, when above
    // Autoresizing::All; negative or fractional numbers fall through to the array test and give
    // nothing.
    if (v.is_number_unsigned()) {
        auto bits = v.get<uint64_t>();
        if (bits > Autoresizing::All) return std::nullopt;
        return static_cast<uint32_t>(bits);
    }
    if (!v.is_array()) return std::nullopt;
    static const std::pair<const char*, uint32_t> table[] = {
        {"flexibleLeftMargin", Autoresizing::FlexibleLeftMargin},
        {"flexibleWidth", Autoresizing::FlexibleWidth},
        {"flexibleRightMargin", Autoresizing::FlexibleRightMargin},
        {"flexibleTopMargin", Autoresizing::FlexibleTopMargin},
        {"flexibleHeight", Autoresizing::FlexibleHeight},
        {"flexibleBottomMargin", Autoresizing::FlexibleBottomMargin}};
    // Names are ORed in, so a repeated name changes nothing; an empty list gives 0, and one
    // unknown name rejects the whole list.
    uint32_t mask = 0;
    for (const auto& name : v) {
        auto bit = byName(name, table);
        if (!bit) return std::nullopt;
        mask |= *bit;
    }
    return mask;
}

} // namespace ui
