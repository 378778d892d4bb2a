#include "platform/core/UrlOpener.h"

#include <gtest/gtest.h>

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
    opener.setHandler([&](const std::string& url) { handed.push_back(url); });
    EXPECT_TRUE(opener.openURL("https://apps.example.com/app"));
    EXPECT_FALSE(opener.openURL("notinstalled://x"));
    EXPECT_FALSE(opener.openURL("no scheme"));
    auto requests = opener.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].url, "https://apps.example.com/app");
    EXPECT_TRUE(requests[0].opened);
    EXPECT_FALSE(requests[1].opened);
    EXPECT_EQ(handed, std::vector<std::string>{"https://apps.example.com/app"});
    opener.clearRequests();
    EXPECT_TRUE(opener.requests().empty());
    EXPECT_EQ(UrlOpener::schemeOf("Tencent1000000000://x"), "tencent1000000000");
}
