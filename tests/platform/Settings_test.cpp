#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace core;
using json = nlohmann::json;

// A fresh home and bundle; the variables a test sets are removed after it.
class SettingsTest : public testsupport::FreshProcessTest {
  protected:
    void TearDown() override {
        ::unsetenv("VELNORIT_FILESERVER_BASE");
        ::unsetenv("VELNORIT_A_B");
    }
    testsupport::TempHome home;
};

TEST_F(SettingsTest, HomeFileOverridesBundleAndEnvironmentOverridesBoth) {
    auto bundle = home.path() / "res";
    Files::createFolder(bundle);
    Files::writeAtomic(bundle / "Settings.json",
                       json{{"fileServer.base", "http://bundle"}, {"a.b", "bundle"}, {"n", 5}}.dump());
    Bundle::setMainBundlePath(bundle);
    Files::writeAtomic(home.path() / "Settings.json",
                       json{{"a.b", "home"}, {"fileServer.base", nullptr}}.dump());

    EXPECT_EQ(Settings::getString("fileServer.base"),
              "http://bundle"); // a null in the home file does not hide it
    EXPECT_EQ(Settings::getString("a.b"), "home");
    EXPECT_EQ(Settings::get("n"), json(5));
    EXPECT_EQ(Settings::getString("n"), "5");
    EXPECT_FALSE(Settings::get("missing").has_value());

    EXPECT_EQ(Settings::environmentName("fileServer.base"), "VELNORIT_FILESERVER_BASE");
    ::setenv("VELNORIT_FILESERVER_BASE", "http://127.0.0.1:8080", 1);
    ::setenv("VELNORIT_A_B", "env", 1);
    EXPECT_EQ(Settings::getString("fileServer.base"), "http://127.0.0.1:8080");
    EXPECT_EQ(Settings::getString("a.b"), "env");

    // Files are read at each call; a broken home file is ignored.
    Files::writeAtomic(home.path() / "Settings.json", std::string("{broken"));
    Files::writeAtomic(bundle / "Settings.json", json{{"n", 6}}.dump());
    EXPECT_EQ(Settings::get("n"), json(6));
}

TEST_F(SettingsTest, BundledFileIsFlatSortedAndHasTheDeploymentKeys) {
    auto text = Files::read(Bundle::defaultMainBundlePath() / "Settings.json");
    ASSERT_TRUE(text.has_value());
    auto doc = json::parse(*text, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    for (const auto& [key, value] : doc.items())
        EXPECT_TRUE(value.is_string() || value.is_number() || value.is_boolean()) << key;
    // nlohmann sorts on parse, so check the file's own order.
    size_t at = 0;
    for (const auto& [key, value] : doc.items()) {
        auto found = text->find("\"" + key + "\"", at);
        EXPECT_NE(found, std::string::npos) << key << " is out of order";
        if (found != std::string::npos) at = found;
    }
    for (const char* key :
         {"fileServer.base", "fileServer.authSuffix", "wechat.appId", "qq.appId", "mediation.appKey",
          "analytics.appKey", "share.appKey", "sdkServer.base", "adServer.base", "adServer.aduser",
          "adServer.adpwd", "recommendServer.base", "appStore.pageUrl"})
        EXPECT_TRUE(Settings::getString(key).has_value()) << key;
    EXPECT_EQ(Settings::getString("fileServer.authSuffix")->size(), 18u);
    EXPECT_EQ(Settings::getString("wechat.appId")->substr(0, 2), "wx");
}

// A home settings file that is not a JSON object is left out, but not in
// silence: the person running the app learns which file it is, once.
TEST_F(SettingsTest, HomeFileThatIsNoObjectIsReportedByName) {
    auto bundle = home.path() / "res";
    Files::createFolder(bundle);
    Files::writeAtomic(bundle / "Settings.json", json{{"fileServer.base", "http://bundle"}}.dump());
    Bundle::setMainBundlePath(bundle);
    auto file = home.path() / "Settings.json";
    for (const char* text : {"{\"fileServer.base\": \"http://ho", "[\"fileServer.base\"]"}) {
        SCOPED_TRACE(text);
        testsupport::LogCapture log;
        Files::writeAtomic(file, std::string(text));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Settings::getString("fileServer.base"), "http://bundle");
        EXPECT_EQ(Settings::getString("fileServer.base"), "http://bundle");
        std::string err = testing::internal::GetCapturedStderr();
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u); // once, not at every read
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    }
}
