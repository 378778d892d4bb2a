#pragma once
#include <cairo.h>
#include <nlohmann/json.hpp>

namespace mkres {

// Full-screen pictures: home, splash, guide pages, the recorder's scene backgrounds and
// the add-WeChat help pages.
void drawHomeBackground(cairo_t* cr, double w, double h, const nlohmann::json& e);
void drawSplashBackground(cairo_t* cr, double w, double h, const nlohmann::json& e);
void drawSplashIcon(cairo_t* cr, double w, double h, const nlohmann::json& e);
void drawGuidePage(cairo_t* cr, double w, double h, const nlohmann::json& e);
void drawSceneBackground(cairo_t* cr, double w, double h, const nlohmann::json& e);
void drawAddWxHelp(cairo_t* cr, double w, double h, const nlohmann::json& e);

} // namespace mkres
