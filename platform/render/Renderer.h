#pragma once

#include "platform/render/Surface.h"

#include <cairo.h>

#include <filesystem>
#include <memory>

namespace ui {
class View;
}

namespace render {

// Draws view trees with cairo and pango, using the on-screen (presentation)
// values of animating views: background colours, round corners and
// clipping, borders, shadows, group alpha, transforms, and the content of
// labels, images, buttons, sliders, page controls and spinners.
// Main thread only (views are laid out before they are drawn).
class Renderer {
  public:
    // The view alone, its bounds at the origin, at the screen's scale (or
    // `scale` when given).
    static Surface renderToSurface(const std::shared_ptr<ui::View>& view, double scale = 0);
    static bool renderToPng(const std::shared_ptr<ui::View>& view, const std::filesystem::path& path,
                            double scale = 0);

    // The whole screen: the application's windows back to front at their
    // frames, and the status bar when it is shown.
    static Surface renderScreen();
    static bool screenshotToPng(const std::filesystem::path& path);
    // Makes Application::screenshot write screenshotToPng pictures.
    static void installScreenshotHook();
    // What a host installs at start-up: the screenshot hook, and pango's
    // text measure for the views, so that they size text as it is drawn.
    static void install();

    // Draws `view` into `cr`, whose user space is the view's superview
    // coordinates (points).
    static void drawView(cairo_t* cr, const std::shared_ptr<ui::View>& view);
};

} // namespace render
