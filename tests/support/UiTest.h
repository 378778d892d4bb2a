/*
 * Base fixture for UI tests. The base constructor has already reset the process; SetUp then
 * installs the manual clock and makes a full-screen key window. advance moves the main run loop on
 * that clock, and now reads it. TearDown waits for worker threads before the members go.
 */
#pragma once

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/AwaitWorkers.h"
#include "tests/support/ProcessState.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ui {
// Lets gtest print points, sizes and rects readably in failure messages, found by lookup in the ui
// namespace.
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
} // namespace ui

namespace testsupport {

// A key window on the manual clock, and a driver for it.
class UiTest : public FreshProcessTest {
  protected:
    void SetUp() override {
        core::ManualClock::install();
        window = ui::Window::makeFullScreen();
        window->makeKeyAndVisible();
    }
    void TearDown() override { awaitWorkers(); }
    void advance(double seconds) { core::RunLoop::main().advance(seconds); }
    double now() const { return core::Clock::current().now(); }

    std::shared_ptr<ui::Window> window;
    ui::TouchDriver driver;
};

} // namespace testsupport
