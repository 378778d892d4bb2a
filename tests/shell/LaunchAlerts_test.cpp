// The first launch's alerts through the host, as a user meets them on each
// screen height: a long update log and many new replies leave their buttons
// within reach, "查看" opens the feedback screen in front of the first-run
// guide and "以后再说" puts the update off.
#include "platform/core/Files.h"
#include "platform/ui/ImageDecoder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// An update log of `n` characters, as a careless release note is.
std::string longUpdateLog(size_t n) {
    const std::string phrase = "修复了若干问题并改进了声音效果，提升稳定性。"; // 22 characters
    std::string log;
    for (size_t i = 0; i < n; ++i)
        log += phrase.substr((i % 22) * 3, 3);
    return log;
}

nlohmann::json newReplies(int n) {
    auto replies = nlohmann::json::array();
    for (int i = 1; i <= n; ++i)
        replies.push_back(
            {{"datetime", "2027-01-" + std::to_string(10 + i) + " 10:00"},
             {"content", "感谢您的反馈，第" + std::to_string(i) + "个问题已在新版本中修复，请更新后再试。"}});
    return replies;
}

TEST(LaunchAlertsThroughTheHost, LongUpdateLogAndTwelveRepliesKeepTheirButtonsOnEachScreen) {
    const nlohmann::json update = {{"update", "YES"},
                                   {"title", "发现新版本"},
                                   {"update_log", longUpdateLog(720)},
                                   {"path", "https://apps.example/v2"}};
    const std::vector<std::string> env = {"VELNORIT_ANALYTICS_UPDATEINFO=" + update.dump(),
                                          "VELNORIT_FEEDBACK_NEWREPLIES=" + newReplies(12).dump()};
    testsupport::TempHome root;
    for (int height : {568, 480}) {
        SCOPED_TRACE(height);
        const std::string h = std::to_string(height);
        // The replies' alert lies over the update prompt; both over the guide.
        const std::string script = "wait 3\n"
                                   "tap \"✕\"\n"
                                   "wait 1\n"
                                   "screenshot launch-replies-" +
                                   h +
                                   ".png\n"
                                   "tap \"查看\"\n"
                                   "wait 1\n"
                                   "screenshot launch-update-" +
                                   h +
                                   ".png\n"
                                   "tap \"以后再说\"\n"
                                   "wait 1\n"
                                   "tap \"意见反馈\"\n"
                                   "screenshot launch-feedback-" +
                                   h + ".png\n";
        const auto scriptFile = root.path() / ("launch-" + h + ".script");
        ASSERT_TRUE(core::Files::writeAtomic(scriptFile, script));
        const auto out = testsupport::screenshotFolder(root.path() / "out");
        auto r = testsupport::ChildProcess::run({VELNORIT_HOST_PROGRAM, "--headless", "--fast", "--screen",
                                                 "320x" + h, "--home", (root.path() / ("home-" + h)).string(),
                                                 "--out", out.string(), "--script", scriptFile.string()},
                                                60, env);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("alert: 发现新版本 - "), std::string::npos);
        EXPECT_NE(r.out.find("alert: 有12条新回复 - "), std::string::npos);
        EXPECT_NE(r.out.find("screen shown: FeedbackScreen"), std::string::npos);
        for (const char* shot : {"launch-replies-", "launch-update-", "launch-feedback-"}) {
            auto size =
                ui::ImageDecoder::dimensions(core::Files::read(out / (shot + h + ".png")).value_or(""));
            EXPECT_EQ(size, std::make_pair(640, 2 * height)) << shot;
        }
    }
}

} // namespace
