/*
 * Starts the application from the named delegate class, then hands control to the host's main-loop
 * driver, or drains the main run loop when none is set. A mutex guards the driver, which may be
 * set from another thread.
 */
#include "platform/ui/ApplicationMain.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

#include <mutex>

namespace ui {
namespace {

std::mutex driverMutex;
MainLoopDriver hostDriver;

int runUntilIdle() {
    // Each runOnce that returns true did work; the loop stops at the first idle pass.
    while (core::RunLoop::main().runOnce()) {
    }
    return 0;
}

std::shared_ptr<ApplicationDelegate> makeDelegate(const std::string& className) {
    auto cls = core::ClassRegistry::shared().lookup(className);
    if (!cls) return nullptr;
    // Null when the class is unknown or its "new" object is not an ApplicationDelegate.
    return std::dynamic_pointer_cast<ApplicationDelegate>(cls->perform("new").object);
}

} // namespace

void setMainLoopDriver(MainLoopDriver driver) {
    std::lock_guard lock(driverMutex);
    hostDriver = std::move(driver);
}

int ApplicationMain(int /*argc*/, char** /*argv*/, const std::string& principalClassName,
                    const std::string& delegateClassName) {
    if (!principalClassName.empty()) {
        core::Log::error("ApplicationMain: no principal class \"" + principalClassName + "\"");
        return 1;
    }
    auto delegate = makeDelegate(delegateClassName);
    if (!delegate) {
        core::Log::error("ApplicationMain: no application delegate class \"" + delegateClassName + "\"");
        return 1;
    }
    auto& app = Application::shared();
    app.setDelegate(delegate);
    app.launch();
    MainLoopDriver driver;
    {
        std::lock_guard lock(driverMutex);
        // The driver is copied under the lock and run after it is released, so the driver can
        // itself call setMainLoopDriver without blocking on the mutex.
        driver = hostDriver;
    }
    return driver ? driver() : runUntilIdle();
}

} // namespace ui
