#pragma once

#include <functional>
#include <string>

namespace ui {

// Runs the main run loop once the application has launched, until the app
// ends, and gives the process's exit status. The host supplies it: a window
// loop, a script runner, or a test's own steps.
using MainLoopDriver = std::function<int()>;

// The host's driver; an empty one restores the default, which runs the main
// run loop until nothing is left to do.
void setMainLoopDriver(MainLoopDriver driver);

// The program's entry into the application: makes the application delegate
// of the class named `delegateClassName` (a class registered in
// core::ClassRegistry whose "new" gives an ApplicationDelegate), launches the
// shared application with it and hands the main run loop to the driver.
// `principalClassName` is empty for the standard application (the only one
// there is). Returns the driver's status, or 1 when the delegate class is
// unknown or a principal class is named.
int ApplicationMain(int argc, char** argv, const std::string& principalClassName,
                    const std::string& delegateClassName);

} // namespace ui
