/*
 * Gives the banner close button its picture and lets it take touches, but only when the button
 * exists and the CloseADSwitch online switch is on.
 */
#include "app/AdCloseButton.h"

#include "app/OnlineSwitch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

void AdCloseButton::show(const std::shared_ptr<ui::Button>& button) {
    if (!button || !OnlineSwitch::isOn("CloseADSwitch")) return;
    button->setBackgroundImage(ui::Image::imageNamed("adview_close.png"));
    button->setUserInteractionEnabled(true);
}
