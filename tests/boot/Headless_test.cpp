#include "app/FileManagerInstance.h"
#include "platform/core/Files.h"
#include "tests/support/TempHome.h"
#include "tools/servers/SdkServerStandIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the host program; its output, stdout and stderr together.
std::string run(const std::string& arguments, int& status) {
    std::string command = std::string(VELNORIT_BINARY) + " " + arguments + " 2>&1";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

} // namespace

// A fresh home, headless: the home screen with its guide, the seven packs
// installed, and the SDK's start-up requests at the (stand-in) SDK server.
TEST(Headless, AFreshHomeShowsTheGuideInstallsThePacksAndStartsTheSdk) {
    testsupport::TempHome tmp;
    standins::SdkServerStandIn sdkServer;
    sdkServer.install(); // through the environment the host inherits
    const fs::path home = tmp.path() / "app", out = tmp.path() / "out", script = tmp.path() / "look.script";
    ASSERT_TRUE(core::Files::writeAtomic(script, "wait 1.5\nscreenshot guide.png\n"));

    int status = -1;
    std::string output =
        run("--headless --home " + home.string() + " --out " + out.string() + " --script " + script.string(),
            status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("screen shown: MainMenuViewController"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(out / "guide.png"));
    const fs::path packs = home / "Library/.com.corvantis.wechatVelnorit/VoiceData";
    for (int n = 1; n <= FileManagerInstance::kPackCount; ++n)
        EXPECT_TRUE(fs::exists(packs / std::to_string(n) / "voice.json")) << n;
    auto paths = sdkServer.paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), standins::SdkServerStandIn::kReview), paths.end())
        << output;
}
