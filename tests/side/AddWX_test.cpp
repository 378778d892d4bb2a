#include "tests/side/SideFixture.h"

#include "app/AddWXViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace {

using AddWX = SideTest;

std::string imageName(const std::shared_ptr<ui::View>& view) {
    auto image = std::dynamic_pointer_cast<ui::ImageView>(view);
    return image && image->image() ? image->image()->name() : "";
}

// The two help pictures for the screen's height, one centred on each
// screen-wide page of a scroll view that only scrolls sideways.
TEST_F(AddWX, PicturesFitTheScreenHeight) {
    struct Case {
        double h;
        const char* first;
        const char* second;
        double pictureWidth, pictureHeight, top;
    };
    const Case cases[] = {
        {480, "960-addWX-1", "960-addWX-2", 225, 367, 78.5},
        {568, "1136-addWX-1", "1136-addWX-2", 254, 445, 83.5},
        // Other heights take the tall sizes; no pictures of that height exist.
        {667, "", "", 254, 445, 333.5 + 22 - 222.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        useScreenHeight(c.h);
        auto screen = open(AddWXViewController::create());
        auto& scroll = *screen->imageViewScrollView;
        EXPECT_EQ(screen->bound(), ui::Rect(0, 0, 320, c.h));
        EXPECT_EQ(scroll.frame(), ui::Rect(0, c.top, 320, c.pictureHeight));
        EXPECT_EQ(scroll.center(), ui::Point(160, c.h / 2 + 22));
        EXPECT_EQ(scroll.contentSize(), ui::Size(640, 0));
        EXPECT_EQ(scroll.superview(), screen->view());
        EXPECT_EQ(screen->view()->subviews().back(), screen->imageViewScrollView);

        ASSERT_EQ(scroll.subviews().size(), 2u);
        double inset = (320 - c.pictureWidth) / 2;
        EXPECT_EQ(scroll.subviews()[0]->frame(), ui::Rect(inset, 0, c.pictureWidth, c.pictureHeight));
        EXPECT_EQ(scroll.subviews()[1]->frame(), ui::Rect(320 + inset, 0, c.pictureWidth, c.pictureHeight));
        EXPECT_EQ(imageName(scroll.subviews()[0]), c.first);
        EXPECT_EQ(imageName(scroll.subviews()[1]), c.second);
        if (c.h == 480 || c.h == 568) {
            screenshot("addwx-" + std::to_string(int(c.h)) + ".png");
            // The stored pictures are made for these sizes.
            auto picture = std::dynamic_pointer_cast<ui::ImageView>(scroll.subviews()[0])->image();
            EXPECT_EQ(picture->size(), ui::Size(c.pictureWidth, c.pictureHeight));
        }
    }
}

TEST_F(AddWX, SwipeShowsTheSecondPictureAndBackPops) {
    auto screen = open(AddWXViewController::create());
    ASSERT_TRUE(driver.swipe(screen->imageViewScrollView, ui::Direction::Left));
    advance(1);
    EXPECT_EQ(screen->imageViewScrollView->contentOffset(), ui::Point(320, 0));
    ASSERT_TRUE(driver.tap(driver.viewWithAction("goBackAction:")));
    advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

// Before 7.0 the screen's views move up 20 points, but the pictures keep
// their place and the background still reaches the bottom.
TEST_F(AddWX, BeforeSystem7ThePicturesStay) {
    ui::Device::current().setSystemVersion("6.1");
    auto screen = open(AddWXViewController::create());
    EXPECT_EQ(screen->imageViewScrollView->frame(), ui::Rect(0, 83.5, 320, 445));
    EXPECT_EQ(screen->bgImageView->frame(), ui::Rect(0, -20, 320, 588));
    EXPECT_EQ(driver.viewWithAction("goBackAction:")->frame().y(), 0);
}

} // namespace
