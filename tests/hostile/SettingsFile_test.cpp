#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

using namespace core;
using json = nlohmann::json;

class SettingsFile : public testsupport::FreshProcessTest {
  protected:
    testsupport::TempHome home;
};

// A home settings file is looked at before it is read: one far past the
// cap, a folder or a device in its place is left out unread, named once on
// stderr, and the bundle's values hold.
TEST_F(SettingsFile, OversizedFoldersAndDevicesAreRefusedUnreadAndNamed) {
    auto bundle = home.path() / "res";
    Files::createFolder(bundle);
    Files::writeAtomic(bundle / "Settings.json", json{{"fileServer.base", "http://bundle"}}.dump());
    Bundle::setMainBundlePath(bundle);
    auto file = home.path() / "Settings.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"200 MB",
         [&] {
             std::ofstream(file) << "{}";
             ASSERT_EQ(::truncate(file.c_str(), 200 << 20), 0); // sparse: costs no disk
         },
         "larger than 1 MiB"},
        {"a folder", [&] { Files::createFolder(file / "inner"); }, "a folder"},
        {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files::remove(file);
        c.make();
        testsupport::resetPeakMemory();
        double before = testsupport::peakMegabytes();
        testsupport::LogCapture log;
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Settings::getString("fileServer.base"), "http://bundle");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LT(testsupport::peakMegabytes() - before, 100);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.why), std::string::npos) << log.lines()[0];
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    }
    // A good file in its place counts at once.
    Files::remove(file);
    Files::writeAtomic(file, json{{"fileServer.base", "http://home"}}.dump());
    EXPECT_EQ(Settings::getString("fileServer.base"), "http://home");
}
