/*
 * Hosts generated or given bytes on a loopback server and builds JSON recommendation lists whose
 * picture fields point at them. serve registers a 200 reply for a path and returns its full URL.
 * servePng first draws a solid-colour PNG with an optional label through cairo. requestCounts
 * tallies recorded requests per path. sampleRecommends and recommendsOfPictures register each
 * picture they reference while building its entry, so every address in the returned list can be
 * fetched at once.
 */
#include "tools/servers/ImageHostStandIn.h"

#include <cairo.h>

#include <algorithm>

namespace standins {

std::string ImageHostStandIn::serve(const std::string& path, std::string bytes, std::string contentType) {
    server_.reply(path, ScriptedReply(200, std::move(bytes), std::move(contentType)));
    return url(path);
}

std::string ImageHostStandIn::servePng(const std::string& path, int width, int height, Rgb color,
                                       const std::string& label) {
    return serve(path, png(width, height, color, label));
}

std::string ImageHostStandIn::reply(const std::string& path, ScriptedReply reply) {
    server_.reply(path, std::move(reply));
    return url(path);
}

// Paths never requested are absent rather than zero; a path fetched twice counts 2.
std::map<std::string, size_t> ImageHostStandIn::requestCounts() const {
    std::map<std::string, size_t> counts;
    for (const auto& request : server_.requests())
        ++counts[request.path];
    return counts;
}

nlohmann::json ImageHostStandIn::sampleRecommends() {
    struct App {
        const char* name;
        const char* code;
        Rgb color;
    };
    // The two banners come first in category 0, each with an icon plus a 664x185 horizontal and a
    // 440x160 vertical picture; four tiles each in categories 1 and 2 follow, ten entries in all.
    const App banners[] = {{"星球跑酷", "RUN", {231, 96, 62}}, {"音乐节拍", "BEAT", {64, 132, 214}}};
    const App featured[] = {{"节拍大师", "M", {236, 120, 64}},
                            {"单词卡片", "W", {88, 168, 96}},
                            {"天气小助手", "T", {72, 150, 220}},
                            {"拼图乐园", "P", {170, 98, 210}}};
    const App popular[] = {{"跑酷达人", "R", {220, 72, 96}},
                           {"消消乐", "X", {240, 180, 40}},
                           {"记账本", "J", {60, 170, 160}},
                           {"涂鸦板", "D", {120, 110, 220}}};
    nlohmann::json list = nlohmann::json::array();
    for (const App& app : banners) {
        std::string base = std::string("/banners/") + app.code;
        list.push_back({{"showName", app.name},
                        {"icon", servePng(base + "-icon.png", 100, 100, app.color, app.code)},
                        {"jumpUrl", std::string("https://apps.example/") + app.code},
                        {"category", 0},
                        {"flag", 0},
                        {"horizontalImage", servePng(base + "-h.png", 664, 185, app.color, app.code)},
                        {"verticalImage", servePng(base + "-v.png", 440, 160, app.color, app.code)}});
    }
    // Reads exactly four apps from the array it is given, which both tile arrays provide.
    auto addTiles = [&](const App* apps, int category) {
        for (int i = 0; i < 4; ++i) {
            const App& app = apps[i];
            std::string path = "/icons/" + std::to_string(category) + "-" + app.code + ".png";
            list.push_back({{"showName", app.name},
                            {"icon", servePng(path, 100, 100, app.color, app.code)},
                            {"jumpUrl", std::string("https://apps.example/") + app.code},
                            {"category", category},
                            {"flag", 0}});
        }
    };
    addTiles(featured, 1);
    addTiles(popular, 2);
    return list;
}

std::string ImageHostStandIn::png(int width, int height, Rgb color, const std::string& label) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
    cairo_paint(cr);
    if (!label.empty() && width > 0 && height > 0) {
        // A lighter band and the label, so pictures tell apart on a screenshot.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        // The band covers the bottom 38% of the height, for example rows 62 to 100 of a 100-pixel
        // picture.
        cairo_rectangle(cr, 0, height * 0.62, width, height * 0.38);
        cairo_fill(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        // The font size is 40% of the shorter side, so a 100x100 icon gets 40.
        cairo_set_font_size(cr, std::min(width, height) * 0.4);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        // Subtracting the bearings centres the drawn ink box rather than the text origin.
        cairo_move_to(cr, (width - extents.width) / 2 - extents.x_bearing,
                      (height - extents.height) / 2 - extents.y_bearing);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_show_text(cr, label.c_str());
    }
    cairo_destroy(cr);
    std::string out;
    // The capture-less lambda converts to cairo's write callback and appends each chunk to the
    // string passed as the closure, so the whole PNG ends up in memory.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

nlohmann::json ImageHostStandIn::recommendsOfOnePicture(int entries, const std::string& picture) {
    return recommendsOfPictures(entries, {picture});
}

nlohmann::json ImageHostStandIn::recommendsOfPictures(int entries, const std::vector<std::string>& pictures) {
    nlohmann::json list = nlohmann::json::array();
    size_t next = 0;
    // Each call takes the next picture in round-robin order; with no pictures it yields empty
    // bytes.
    auto picture = [&] { return pictures.empty() ? std::string() : pictures[next++ % pictures.size()]; };
    for (int i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        // Entries 0 and 1 are banners; later ones alternate between categories 1 and 2, so i=2
        // gives 1, i=3 gives 2 and i=4 gives 1.
        int category = i < 2 ? 0 : 1 + i % 2;
        nlohmann::json item = {
            {"showName", "App " + n}, {"jumpUrl", "https://apps.example/" + n}, {"category", category}};
        if (category == 0) {
            // A banner icon always takes the first picture without advancing the rotation; with
            // pictures A and B, both banners get icon A, horizontal A and vertical B, and entry
            // 2's icon is A again.
            item["icon"] = serve("/icon-" + n + ".png", pictures.empty() ? std::string() : pictures[0]);
            item["horizontalImage"] = serve("/h-" + n + ".png", picture());
            item["verticalImage"] = serve("/v-" + n + ".png", picture());
        } else {
            item["icon"] = serve("/icon-" + n + ".png", picture());
        }
        list.push_back(item);
    }
    return list;
}

} // namespace standins
