/*
 * Lays out the add-WeChat help screen in code over its layout. viewDidLoad records the screen's
 * bounds, which both helpers read, so that has to come first. It then picks the picture size by
 * screen height, stretches the background over the screen, places the scroll view and adds two
 * pictures, each centred in its own screen-wide page. On systems before 7 it shifts the views up
 * and puts the scroll view back where it was.
 */
#include "app/AddWXViewController.h"

#include "app/SideScreenLayout.h"
#include "app/StringUtil.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace {

// The two pictures are made for the screen's height in pixels ("960-addWX-1").
std::string pictureName(double screenHeight, int step) {
    // A 568-high screen with step 2 gives "1136-addWX-2". The "%.0f" rounds any fractional height.
    return StringUtil::format("%.0f-addWX-%d", 2 * screenHeight, step);
}

// The scroll view's centre lies this far below the screen's centre.
constexpr double kCentreDrop = 22;

} // namespace

std::shared_ptr<AddWXViewController> AddWXViewController::create() {
    return std::make_shared<AddWXViewController>();
}

AddWXViewController::AddWXViewController() : ui::ViewController("AddWXViewController") {
    outlet("imageViewScrollView", &imageViewScrollView);
    outlet("bgImageView", &bgImageView);
    action("goBackAction:", [this] { goBackAction(); });
}

void AddWXViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    bound_ = ui::Screen::main().bounds();
    // Only a 480-point-high screen takes the smaller 225×367 pictures; every other height uses
    // 254×445.
    const bool small = bound_.height() == 480;
    const double pictureHeight = small ? 367 : 445;
    const double pictureWidth = small ? 225 : 254;
    bgImageView->setFrame({0, 0, bound_.width(), bound_.height()});
    placeScrollView(pictureHeight);
    addPictures(pictureWidth, pictureHeight);
    if (SideScreenLayout::beforeSystem7()) {
        SideScreenLayout::moveSubviewsUp(*view());
        // The pictures keep their place; the background reaches the bottom again.
        imageViewScrollView->setFrame(
            imageViewScrollView->frame().offsetBy(0, SideScreenLayout::kStatusBarHeight));
        SideScreenLayout::growTaller(*bgImageView);
    }
}

// One screen-wide page per picture, sideways only (the content is 0 high).
void AddWXViewController::placeScrollView(double pictureHeight) {
    const double w = bound_.width(), h = bound_.height();
    // Only the size survives: setCenter below replaces the origin. For a 320×480 screen the frame
    // is 320×367 and is centred at (160, 262).
    scrollViewFrame_ = {w / 2, h / 2, w, pictureHeight};
    imageViewScrollView->setContentSize({2 * w, 0});
    imageViewScrollView->setFrame(scrollViewFrame_);
    imageViewScrollView->setCenter({w / 2, h / 2 + kCentreDrop});
    view()->addSubview(imageViewScrollView);
}

void AddWXViewController::addPictures(double pictureWidth, double pictureHeight) {
    const double w = bound_.width(), h = bound_.height();
    for (int step = 1; step <= 2; ++step) {
        // For w = 320 and width 225, the pictures sit at x = 47.5 and x = 367.5, each centred in
        // its page.
        double x = (step - 1) * w + (w - pictureWidth) / 2;
        auto picture = ui::View::make<ui::ImageView>({x, 0, pictureWidth, pictureHeight});
        picture->setImage(ui::Image::imageNamed(pictureName(h, step)));
        imageViewScrollView->addSubview(picture);
    }
}

void AddWXViewController::goBackAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AddWXViewController::viewDidUnload() {
    // Both outlets are released along with the unloaded view.
    imageViewScrollView = nullptr;
    bgImageView = nullptr;
}
