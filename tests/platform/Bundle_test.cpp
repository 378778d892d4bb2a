/*
 * Tests lookup in a resource folder. Each test builds a small tree under a temporary home: an
 * Info.plist, same-named files at different depths, .lproj string tables and a nested .bundle
 * folder. It then checks how lookups by name, sub-bundles, info values and localized strings
 * resolve against that tree. The last test checks the process-wide main bundle, and that setting
 * and then resetting its path changes what mainBundle returns.
 */
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "tests/support/ProcessState.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace core;
namespace fs = std::filesystem;

namespace {

class BundleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // All files live under "res", so the bundle root is a folder of its own inside the
        // temporary home.
        root = home.path() / "res";
        put("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>com.example.app</string>"
                          "<key>CFBundleVersion</key><string>3</string><key>Count</key><integer>2</integer>"
                          "</dict></plist>");
        put("top.png", "top");
        put("images/a/deep.png", "deep");
        // Has the same name as the top-level top.png, so a lookup that returns root/top.png shows
        // the top folder is searched before any subfolder.
        put("images/top.png", "shadowed");
        put("sounds/temp.caf", "caf");
        // deep.png sits at depth two under "images" and at depth one under "zz". Although "images"
        // sorts first, the expected answer is zz/deep.png, so the search goes level by level
        // rather than folder by folder.
        put("zz/deep.png", "shallower");
        put("en.lproj/only-en.txt", "en");
        put("zh-Hans.lproj/Localizable.strings", "\"GoodOK\" = \"好的\";\n");
        put("Localizable.strings", "\"GoodOK\" = \"OK\";\n\"NoWX\" = \"no wechat\";\n");
        put("TolvekSDKResource.bundle/close.png", "close");
        put("TolvekSDKResource.bundle/zh-Hans.lproj/TolvekSDKLocalize.strings", "\"SDK_WARN\" = \"警告\";");
    }
    void put(const std::string& rel, const std::string& text) {
        // Parent folders are created first because an atomic write into a missing folder fails.
        Files::createFolder((root / rel).parent_path());
        ASSERT_TRUE(Files::writeAtomic(root / rel, text));
    }
    testsupport::TempHome home;
    fs::path root;
};

TEST_F(BundleTest, FindsFilesByNameTopFolderFirstThenBreadthFirst) {
    Bundle b(root);
    EXPECT_EQ(b.pathForResource("top", "png"), root / "top.png");
    EXPECT_EQ(b.pathForResource("top.png"), root / "top.png");
    // An extension given with a leading dot finds the same file as one given without it.
    EXPECT_EQ(b.pathForResource("temp", ".caf"), root / "sounds/temp.caf");
    EXPECT_EQ(b.pathForResource("deep", "png"), root / "zz/deep.png"); // one level beats two
    EXPECT_EQ(b.pathForResource("images/a/deep.png"), root / "images/a/deep.png");
    // Covers an empty name, an unknown name, files kept only inside the .bundle folder or an
    // .lproj folder, a path that climbs out of the root, and an absolute path; none of these
    // resolves.
    for (const char* missing :
         {"", "nothing.png", "close.png", "only-en.txt", "../res/top.png", "/etc/passwd"})
        EXPECT_FALSE(b.pathForResource(missing).has_value()) << missing;
    // The .bundle folder itself is found by name and extension, and a relative path may reach
    // inside it.
    EXPECT_EQ(b.pathForResource("TolvekSDKResource", "bundle"), root / "TolvekSDKResource.bundle");
    EXPECT_EQ(b.pathForResource("TolvekSDKResource.bundle/close.png"),
              root / "TolvekSDKResource.bundle/close.png");
}

TEST_F(BundleTest, SeesFilesAddedAndRemovedAfterIndexing) {
    Bundle b(root);
    EXPECT_FALSE(b.pathForResource("later", "png").has_value());
    put("images/a/later.png", "x");
    // The file added after the Bundle was built is found, so lookups reflect the disk at the time
    // of the call.
    EXPECT_EQ(b.pathForResource("later", "png"), root / "images/a/later.png");
    put("later.png", "x"); // now a top-level match shadows it
    fs::remove(root / "images/a/later.png");
    // Once the deep copy is removed and a top-level copy added, the answer moves to the top level.
    EXPECT_EQ(b.pathForResource("later", "png"), root / "later.png");
}

TEST_F(BundleTest, SubBundleHasItsOwnResourcesAndStrings) {
    Bundle b(root);
    auto sdk = b.subBundle("TolvekSDKResource.bundle");
    ASSERT_TRUE(sdk);
    EXPECT_EQ(sdk->pathForResource("close", "png"), root / "TolvekSDKResource.bundle/close.png");
    // The sub-bundle reads its own zh-Hans.lproj table, which the parent bundle does not see.
    EXPECT_EQ(sdk->localizedString("SDK_WARN", "TolvekSDKLocalize"), "警告");
    // Only an existing folder named as a bundle gives a sub-bundle; a missing name and a plain
    // folder both give nullptr.
    EXPECT_EQ(b.subBundle("Missing.bundle"), nullptr);
    EXPECT_EQ(b.subBundle("images"), nullptr);
}

TEST_F(BundleTest, InfoValuesAndLocalizedStrings) {
    Bundle b(root);
    EXPECT_EQ(b.infoString("CFBundleIdentifier"), "com.example.app");
    EXPECT_EQ(b.infoValue("Count"), 2);
    // Count is an integer in the plist, so infoString gives nothing while infoValue gives 2; an
    // absent key gives a null value.
    EXPECT_FALSE(b.infoString("Count").has_value());
    EXPECT_TRUE(b.infoValue("CFBundleName").is_null());
    // Language table first, then the top-level table, then the key itself.
    EXPECT_EQ(b.localizedString("GoodOK"), "好的");
    // An empty table name still reads Localizable.strings, where "NoWX" exists only at the top
    // level.
    EXPECT_EQ(b.localizedString("NoWX", ""), "no wechat");
    EXPECT_EQ(b.localizedString("保存成功..."), "保存成功...");
    // That table exists only inside the sub-bundle, so the parent falls back to returning the key.
    EXPECT_EQ(b.localizedString("SDK_WARN", "TolvekSDKLocalize"), "SDK_WARN");
    // A bundle whose folder does not exist yields an empty info dictionary rather than failing.
    EXPECT_TRUE(Bundle(home.path() / "none").infoDictionary().empty());
}

class MainBundleTest : public testsupport::FreshProcessTest {};

TEST_F(MainBundleTest, IsTheAppsResourcesWithItsIdentity) {
    auto& main = Bundle::mainBundle();
    EXPECT_EQ(main.bundlePath(), Bundle::defaultMainBundlePath());
    EXPECT_EQ(main.infoString("CFBundleIdentifier"), "com.corvantis.velnorit");
    EXPECT_EQ(main.infoString("CFBundleName"), "Velnorit");
    EXPECT_TRUE(main.infoString("CFBundleVersion").has_value());
    EXPECT_TRUE(main.infoString("CFBundleShortVersionString").has_value());
    // Pointing the main bundle at a missing folder empties its info; resetting restores the
    // default path and its values.
    Bundle::setMainBundlePath("/nonexistent");
    EXPECT_FALSE(Bundle::mainBundle().infoString("CFBundleIdentifier").has_value());
    Bundle::resetMainBundlePath();
    EXPECT_EQ(Bundle::mainBundle().infoString("CFBundleName"), "Velnorit");
}

} // namespace
