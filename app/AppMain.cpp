#include "app/AppMain.h"

#include "app/AppDelegate.h"
#include "platform/ui/ApplicationMain.h"

int velnoritMain(int argc, char** argv) {
    AppDelegate::registerClass();
    // Screens made by other modules are handed here to the screens that open
    // them (MainMenuViewController and MainViewController factory setters).
    return ui::ApplicationMain(argc, argv, "", "AppDelegate");
}
