#include "app/AppMain.h"

#include "app/AddWXViewController.h"
#include "app/AppDelegate.h"
#include "app/FunnySoundViewController.h"
#include "app/MainMenuViewController.h"
#include "app/MainViewController.h"
#include "app/MoreViewController.h"
#include "platform/ui/ApplicationMain.h"

int velnoritMain(int argc, char** argv) {
    AppDelegate::registerClass();
    // The screens that open other screens get their makers here, so each
    // screen's file needs only its own class.
    auto library = [] { return std::shared_ptr<ui::ViewController>(FunnySoundViewController::make()); };
    MainMenuViewController::setLibraryScreenFactory(library);
    MainViewController::setLibraryScreenFactory(library);
    MainMenuViewController::setMoreScreenFactory([] { return MoreViewController::create(); });
    MainMenuViewController::setAddWXScreenFactory([] { return AddWXViewController::create(); });
    return ui::ApplicationMain(argc, argv, "", "AppDelegate");
}
