#pragma once

#include "platform/render/FrameRecord.h"
#include "platform/render/PixelRect.h"
#include "platform/render/Surface.h"

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace ui {
class View;
}

namespace render {

// Draws view trees with cairo and pango, using the on-screen (presentation)
// values of animating views: background colours, round corners and
// clipping, borders, shadows, group alpha, transforms, and the content of
// labels, images, buttons, sliders, page controls and spinners. A view's own
// drawing stays within its extent (its rectangle, its shadow and where its
// kind of content reaches), so that a screen can be drawn again only where
// its views changed. Main thread only (views are laid out before they are
// drawn).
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

    // Drawing again only what changed: a host keeps the picture and the
    // record of its last frame, records the screen now and draws the
    // differences (FrameRecord::changesTo) into the picture. Both passes of
    // one frame must see one moment (core::HeldTime on a real clock).
    // A picture of the screen's size in pixels, not drawn yet.
    static Surface screenSurface();
    // What the screen shows now, view by view.
    static FrameRecord recordScreen();
    // Draws the screen into `into` (of the screen's size) within `areas`
    // (pixels) only; the rest keeps what it had.
    static void renderScreen(Surface& into, const std::vector<PixelRect>& areas);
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
