// Pictures drawn in parts, or from copies kept between frames, must equal
// the picture drawn whole and afresh.
#include "platform/core/Clock.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "tests/render/ImageBytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using render::Renderer;
using render::Surface;

namespace {

// Pixels of `a` and `b` (of one size) whose channels differ by more than `tolerance`.
long differingPixels(const Surface& a, const Surface& b, int tolerance = 0) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            auto p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance || std::abs(p.a - q.a) > tolerance)
                ++n;
        }
    return n;
}

// A picture with detail everywhere, so that any other sampling shows.
std::shared_ptr<ui::Image> noise(int width, int height) {
    return ui::Image::imageWithData(testimages::png(width, height, [](int x, int y) {
        auto v = [](int k) { return uint8_t((k * 2654435761u) >> 24); };
        return testimages::Px{v(x * 31 + y), v(y * 17 + x * 3), v(x ^ (y * 7)), uint8_t(128 + x % 128)};
    }));
}

TEST(ImageCopies, AScaledImageDrawnAgainFromItsCopyLooksTheSame) {
    core::ManualClock::install();
    auto root = ui::View::make({0, 0, 160, 120});
    root->setBackgroundColor(ui::Color::white());
    auto image = noise(101, 67);
    // Shrunk a little, shrunk a lot, enlarged, and stretched by parts.
    for (ui::Rect frame : {ui::Rect{3, 4, 90, 60}, ui::Rect{100, 4, 37.5, 25}, ui::Rect{2, 66, 150, 52}}) {
        auto view = std::make_shared<ui::ImageView>(image);
        view->setFrame(frame);
        root->addSubview(view);
    }
    auto stretched = std::make_shared<ui::ImageView>(image->resizableImageWithCapInsets({10, 12, 10, 12}));
    stretched->setFrame({110, 40, 44, 20});
    root->addSubview(stretched);

    Surface fresh = Renderer::renderToSurface(root);
    // The second drawing makes the copies, the third draws from them.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(differingPixels(fresh, Renderer::renderToSurface(root)), 0) << "drawing " << i + 2;
}

} // namespace
