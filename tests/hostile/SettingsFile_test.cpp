#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;
using json = nlohmann::json;

class SettingsFile : public testsupport::FreshProcessTest {
  protected:
    void SetUp() override {
        auto bundle = home.path() / "res";
        Files::createFolder(bundle);
        Files::writeAtomic(bundle / "Settings.json", json{{"fileServer.base", "http://bundle"}}.dump());
        Bundle::setMainBundlePath(bundle);
    }

    // The setting read three times on a worker: a read that blocks (on a
    // pipe that no one writes) fails the test and is let go, instead of
    // hanging it.
    std::vector<std::optional<std::string>> readThrice() {
        auto reading = std::async(std::launch::async, [] {
            std::vector<std::optional<std::string>> values;
            for (int i = 0; i < 3; ++i)
                values.push_back(Settings::getString("fileServer.base"));
            return values;
        });
        if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "reading the settings did not end";
            // A reader held at a pipe's opening goes on once a writer comes and goes.
            while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
        return reading.get();
    }

    testsupport::TempHome home;
    const std::filesystem::path file = home.path() / "Settings.json";
};

// A JSON object of `bytes` bytes that sets the file server.
std::string settingsOfSize(size_t bytes) {
    std::string text = json{{"fileServer.base", "http://home"}, {"pad", ""}}.dump();
    text.insert(text.size() - 2, bytes - text.size(), 'x');
    return text;
}

// A home settings file is looked at before it is read: one past the cap,
// a folder, a device, a pipe or a link that leads nowhere in its place is
// left out unread, named once on stderr, and the bundle's values hold.
TEST_F(SettingsFile, WhatIsNoFileOrTooLargeIsRefusedUnreadAndNamed) {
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
        {"a byte past 1 MiB", [&] { Files::writeAtomic(file, settingsOfSize((1u << 20) + 1)); },
         "larger than 1 MiB"},
        {"a folder", [&] { Files::createFolder(file / "inner"); }, "a folder"},
        {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); },
         "not a regular file"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to nothing", [&] { std::filesystem::create_symlink(home.path() / "gone.json", file); },
         "a link to nothing"},
        {"a link to itself", [&] { std::filesystem::create_symlink(file, file); }, "a link in a loop"},
        {"two links in a loop",
         [&] {
             std::filesystem::create_symlink(home.path() / "other.json", file);
             std::filesystem::create_symlink(file, home.path() / "other.json");
         },
         "a link in a loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(home.path() / "other.json");
        c.make();
        testsupport::resetPeakMemory();
        double before = testsupport::peakMegabytes();
        testsupport::LogCapture log;
        testing::internal::CaptureStderr();
        auto values = readThrice();
        std::string err = testing::internal::GetCapturedStderr();
        for (const auto& value : values)
            EXPECT_EQ(value, "http://bundle");
        EXPECT_LT(testsupport::peakMegabytes() - before, 100);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.why), std::string::npos) << log.lines()[0];
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    }
}

// A file up to the cap counts at once, and so does a link that leads to one.
TEST_F(SettingsFile, AFileAtTheCapOrALinkToAFileIsRead) {
    auto target = home.path() / "shared" / "Settings.json";
    Files::createFolder(target.parent_path());
    Files::writeAtomic(target, json{{"fileServer.base", "http://home"}}.dump());
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a file",
         [&] {
             Files::writeAtomic(file, json{{"fileServer.base", "http://home"}}.dump());
         }},
        {"exactly 1 MiB", [&] { Files::writeAtomic(file, settingsOfSize(1u << 20)); }},
        {"a link to a file", [&] { std::filesystem::create_symlink(target, file); }},
        {"a link to a link to a file",
         [&] {
             std::filesystem::create_symlink(target, home.path() / "hop.json");
             std::filesystem::create_symlink(home.path() / "hop.json", file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(home.path() / "hop.json");
        c.make();
        testsupport::LogCapture log;
        for (const auto& value : readThrice())
            EXPECT_EQ(value, "http://home");
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}
