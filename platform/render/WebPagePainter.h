#pragma once

#include <cairo.h>

#include <string>

namespace ui {
class WebView;
}

namespace render {

// Draws a web view plainly (pages are recorded, never fetched or laid out):
// a white page, an address bar with the page's address, and the page's
// title (the HTML's <title>, else the address's host).
class WebPagePainter {
  public:
    static void paint(cairo_t* cr, ui::WebView& view);
    // The title shown for a page: the text of `html`'s <title>, else the
    // host of `url`, else `url`.
    static std::string titleOf(const std::string& url, const std::string& html);
};

} // namespace render
