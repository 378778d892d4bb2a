#pragma once

#include <memory>

namespace ui {
class Button;
}

// The close button over a screen's banner, shown only while the online
// switch "CloseADSwitch" is on.
class AdCloseButton {
  public:
    // Gives the button its picture and lets it take touches (it is the only
    // way to close the banner); leaves it as it is while the switch is off.
    static void show(const std::shared_ptr<ui::Button>& button);
};
