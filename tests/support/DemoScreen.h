#pragma once

#include "platform/ui/ViewController.h"

// A small screen for the host's script tests: a background, a title, a
// preset animation frame, a slider, buttons and a welcome toast. Its listen
// button ("试听", outlet "listenButton", tag 7) answers with a toast.
class DemoScreen : public ui::ViewController {
  public:
    static constexpr int kListenTag = 7;
    void loadView() override;
    void viewDidAppear(bool animated) override;
};
