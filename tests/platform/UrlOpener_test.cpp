#include "platform/core/UrlOpener.h"

#include "platform/core/Files.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace core;

TEST(UrlOpenerTest, CanOpenWebAddressesAndInstalledSchemesOnly) {
    auto& opener = UrlOpener::shared();
    opener.setInstalledSchemes({"weixin", "mqqapi", "WX0123456789abcdef"});
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/a", true},
        {"HTTPS://example.com", true},
        {"weixin://", true},
        {"wx0123456789abcdef://x", true},
        {"mqqapi://share", true},
        {"com.other.app://", false},
        {"itms-apps://x", false},
        {"example.com/page", false},
        {"", false},
        {"http:", false},
        {"1http://x", false},
        {"://x", false},
    };
    for (const auto& [url, can] : cases)
        EXPECT_EQ(opener.canOpenURL(url), can) << url;
    opener.addInstalledScheme("com.other.app");
    EXPECT_TRUE(opener.canOpenURL("com.other.app://"));
    opener.removeInstalledScheme("weixin");
    EXPECT_FALSE(opener.canOpenURL("weixin://"));
}

TEST(UrlOpenerTest, OpenRecordsEveryRequestAndHandsOnlyOpenableOnes) {
    auto& opener = UrlOpener::shared();
    std::vector<std::string> handed;
    opener.setHandler([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    EXPECT_TRUE(opener.openURL("https://apps.example.com/app"));
    EXPECT_FALSE(opener.openURL("notinstalled://x"));
    EXPECT_FALSE(opener.openURL("no scheme"));
    auto requests = opener.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].url, "https://apps.example.com/app");
    EXPECT_TRUE(requests[0].opened);
    EXPECT_TRUE(requests[0].handedOn);
    EXPECT_FALSE(requests[1].opened);
    EXPECT_FALSE(requests[1].handedOn);
    EXPECT_EQ(handed, std::vector<std::string>{"https://apps.example.com/app"});
    // A handler that cannot take the address on (no desktop opener): openable, not handed on.
    opener.setHandler([](const std::string&) { return false; });
    EXPECT_TRUE(opener.openURL("https://apps.example.com/b"));
    EXPECT_TRUE(opener.requests().back().opened);
    EXPECT_FALSE(opener.requests().back().handedOn);
    opener.clearRequests();
    EXPECT_TRUE(opener.requests().empty());
    EXPECT_EQ(UrlOpener::schemeOf("Tencent1000000000://x"), "tencent1000000000");
}

namespace {

// Whether a child of this process still runs `program` (a script: its
// command line names it), or may: a spawned child's command line reads
// empty for a moment after the spawn has returned.
bool childRuns(const std::filesystem::path& program) {
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream statFile(it->path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), {});
        // The parent's id is the second field after the command name, which is in parentheses.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state, parent;
        if (!(fields >> state >> parent) || parent != self || state == "Z") continue;
        std::ifstream commandFile(it->path() / "cmdline");
        std::string command((std::istreambuf_iterator<char>(commandFile)), {});
        // A child just past its exec has no command line yet: it may be one.
        if (command.empty() || command.find(program.string()) != std::string::npos) return true;
    }
    return false;
}

} // namespace

// The desktop's opener is started without a shell, with a web address as its
// one argument; other schemes never reach it. When it is missing, the log
// says so.
TEST(UrlOpenerTest, TheDesktopOpenerGetsWebAddressesOnlyEachAsOneArgument) {
    testsupport::TempHome tmp;
    const auto bin = tmp.path() / "bin", seen = tmp.path() / "seen";
    ASSERT_TRUE(Files::createFolder(bin));
    ASSERT_TRUE(Files::writeAtomic(bin / "xdg-open",
                                   "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '" + seen.string() + "'\n"));
    ASSERT_EQ(::chmod((bin / "xdg-open").c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    auto open = UrlOpener::desktopOpener();
    for (const char* url : {"starrun://", "javascript:alert(1)", "file:///etc/passwd", "-x http://a.example/",
                            "https://a.example/a b;touch x"})
        EXPECT_EQ(open(url), std::string(url).starts_with("https:")) << url;
    // Every opener started has written all it writes once it has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (childRuns(bin / "xdg-open") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Files::read(seen).value_or(""), "1|https://a.example/a b;touch x|");

    testsupport::LogCapture log;
    setenv("PATH", tmp.path().c_str(), 1);    // no xdg-open there
    EXPECT_FALSE(open("https://a.example/")); // not taken on
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(log.linesFrom("xdg-open is missing").size(), 1u);
}
