#include "app/AppMain.h"

#include "app/AddWXViewController.h"
#include "app/AppDelegate.h"
#include "app/MainMenuViewController.h"
#include "app/MoreViewController.h"
#include "platform/ui/ApplicationMain.h"

int velnoritMain(int argc, char** argv) {
    AppDelegate::registerClass();
    // Screens made by other modules are handed here to the screens that open
    // them (MainMenuViewController and MainViewController factory setters).
    MainMenuViewController::setMoreScreenFactory([] { return MoreViewController::create(); });
    MainMenuViewController::setAddWXScreenFactory([] { return AddWXViewController::create(); });
    return ui::ApplicationMain(argc, argv, "", "AppDelegate");
}
