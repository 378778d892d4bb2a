#pragma once

// The program's entry into the app: registers the application delegate's
// class and runs the application with it (ui::ApplicationMain). The host
// supplies the main loop's driver beforehand (ui::setMainLoopDriver).
int velnoritMain(int argc, char** argv);
