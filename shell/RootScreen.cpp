#include "shell/RootScreen.h"

#include "shell/DemoScreen.h"

std::shared_ptr<ui::ViewController> makeRootViewController() {
    return std::make_shared<DemoScreen>();
}
