#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class ImageView;
class ScrollView;
} // namespace ui

// The add-WeChat help screen: two pictures side by side in a sideways
// scroll view, showing how to follow the maker's WeChat account. Made with
// its layout and pushed from the home and More screens. Main thread only.
class AddWXViewController : public ui::ViewController {
  public:
    static std::shared_ptr<AddWXViewController> create();
    AddWXViewController();

    // Layout action: pops this screen, animated.
    void goBackAction();

    // Outlets.
    std::shared_ptr<ui::ScrollView> imageViewScrollView;
    std::shared_ptr<ui::ImageView> bgImageView;

    // The main screen's bounds when the view loaded, and the frame given to
    // the scroll view.
    ui::Rect bound() const { return bound_; }
    ui::Rect scrollViewFrame() const { return scrollViewFrame_; }

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidUnload() override;

  private:
    void placeScrollView(double pictureHeight);
    void addPictures(double pictureWidth, double pictureHeight);

    ui::Rect bound_;
    ui::Rect scrollViewFrame_;
};
