#pragma once

#include "platform/ui/ViewController.h"

// A stand-in first screen for the host until the app's own screens launch:
// a background, a title, a preset animation frame, a slider, buttons and a
// welcome toast, so a screenshot shows the platform drawing.
class DemoScreen : public ui::ViewController {
  public:
    void loadView() override;
    void viewDidAppear(bool animated) override;
};
