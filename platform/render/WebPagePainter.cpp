/*
 * Paints a web view as a plain page inside its local box: a white fill, a light address bar with
 * the URL truncated in the middle, a bold heading of up to two wrapped lines, and an ellipsis
 * while loading. The heading comes from titleOf, which looks for a <title> in the HTML regardless
 * of case and otherwise falls back to the URL's host. Each paint reads the view's URL, HTML,
 * requests and loading flag afresh, and nothing is kept between calls.
 */
#include "platform/render/WebPagePainter.h"

#include "platform/render/Shapes.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

namespace render {

namespace {

// Returns the index of the first case-insensitive match of `word` at or after `from`, or npos.
// `from` is clamped to the text length, so a start past the end yields npos instead of an invalid
// iterator.
size_t findNoCase(const std::string& text, const std::string& word, size_t from = 0) {
    auto it = std::search(text.begin() + static_cast<long>(std::min(from, text.size())), text.end(),
                          word.begin(), word.end(), [](char a, char b) {
                              // The cast to unsigned char is needed because tolower on a negative
                              // char, such as a byte of UTF-8, is undefined.
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
    return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

} // namespace

std::string WebPagePainter::titleOf(const std::string& url, const std::string& html) {
    size_t open = findNoCase(html, "<title>");
    if (open != std::string::npos) {
        // 7 is the length of "<title>", and the close tag is only looked for after it. For
        // example, "<TITLE>Hi</TITLE>" gives start 7, end 9 and the title "Hi".
        size_t start = open + 7, end = findNoCase(html, "</title>", start);
        // An empty title (end == start) falls through to the URL.
        if (end != std::string::npos && end > start) return html.substr(start, end - start);
    }
    size_t mark = url.find("://");
    if (mark == std::string::npos) return url;
    size_t start = mark + 3, end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return host.empty() ? url : host;
}

void WebPagePainter::paint(cairo_t* cr, ui::WebView& view) {
    ui::Rect b = view.presentationBounds();
    // Drawing happens in local coordinates, so only the size of presentationBounds is used.
    ui::Rect box{0, 0, b.width(), b.height()};
    if (box.width() <= 0 || box.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
    cairo_clip(cr);
    Shapes::setColor(cr, ui::Color::white());
    cairo_paint(cr);

    // The page on screen, or the one being loaded.
    std::string url = view.currentURL();
    // HTML loaded without a URL takes its heading from the HTML alone; titleOf("", html) gives ""
    // when there is no <title>.
    bool htmlPage = url.empty() && !view.html().empty();
    // While no page has committed, the latest request's URL is shown instead.
    if (url.empty() && !view.requests().empty()) url = view.requests().back().url;

    const double bar = std::min(36.0, box.height());
    Shapes::setColor(cr, ui::Color::white(0.93));
    cairo_rectangle(cr, 0, 0, box.width(), bar);
    cairo_fill(cr);
    Shapes::setColor(cr, ui::Color::white(0.8));
    cairo_rectangle(cr, 0, bar - 1, box.width(), 1);
    cairo_fill(cr);

    TextStyle address;
    address.font = ui::Font::system(14);
    address.color = ui::Color::white(0.35);
    address.lineBreak = ui::LineBreakMode::TruncateMiddle;
    TextLayout::draw(cr, url, address, {10, 0, std::max(0.0, box.width() - 20), bar});

    TextStyle title;
    title.font = ui::Font::boldSystem(20);
    title.numberOfLines = 2;
    title.lineBreak = ui::LineBreakMode::WordWrap;
    // While loading, the HTML is ignored, so the heading is the host of the URL being loaded and
    // not a title from HTML the view still holds.
    std::string heading =
        htmlPage ? titleOf("", view.html()) : titleOf(url, view.isLoading() ? "" : view.html());
    TextLayout::draw(cr, heading, title, {16, bar + 12, std::max(0.0, box.width() - 32), 56});

    if (view.isLoading()) {
        TextStyle note;
        note.font = ui::Font::system(15);
        note.color = ui::Color::white(0.5);
        TextLayout::draw(cr, "…", note, {16, bar + 70, std::max(0.0, box.width() - 32), 24});
    }
    // Undoes the clip and colour set since cairo_save.
    cairo_restore(cr);
}

} // namespace render
