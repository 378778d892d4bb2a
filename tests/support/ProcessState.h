#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Puts the process-wide objects back as a fresh process has them, so that a
// test program passes whole as well as one test per process: the main
// bundle, user defaults, log, notification observers, registered classes,
// URL opener, application and windows, toasts, audio session and devices,
// the services' stand-ins and the app's and SDK's shared objects. Installs
// the renderer's text measure, as the host does at start.
void resetProcessState();

// A test that starts in a fresh process state: the reset runs before the
// fixture's members are made, so members may set up process-wide state
// (observers, a home, a bundle) of their own. The test programs' main
// (TestMain.cpp) resets before every test as well.
class FreshProcessTest : public ::testing::Test {
  protected:
    FreshProcessTest() { resetProcessState(); }
};

} // namespace testsupport
