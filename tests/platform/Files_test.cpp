#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace core;

TEST(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
    testsupport::TempHome home;
    auto file = Paths::documents() / "a.txt";
    ASSERT_TRUE(Files::writeAtomic(file, std::string("first")));
    ASSERT_TRUE(Files::writeAtomic(file, std::string("second")));
    EXPECT_EQ(Files::read(file).value_or(""), "second");
    EXPECT_EQ(Files::list(Paths::documents()), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(Files::writeAtomic(Paths::documents() / "missing/b.txt", std::string("x")));
}

TEST(FilesTest, CopyNeverReplacesAndFolderOperations) {
    testsupport::TempHome home;
    auto a = Paths::documents() / "a", b = Paths::documents() / "b";
    Files::writeAtomic(a, std::string("A"));
    Files::writeAtomic(b, std::string("B"));
    EXPECT_FALSE(Files::copy(a, b));
    EXPECT_EQ(Files::read(b).value(), "B");
    EXPECT_TRUE(Files::copy(a, Paths::documents() / "c"));
    EXPECT_TRUE(Files::createFolder(Paths::caches() / "x/y/z"));
    EXPECT_TRUE(Files::isFolder(Paths::caches() / "x/y"));
    EXPECT_TRUE(Files::remove(Paths::caches() / "x"));
    EXPECT_FALSE(Files::exists(Paths::caches() / "x"));
    EXPECT_FALSE(Files::read(Paths::caches()).has_value());
}

TEST(PathsTest, JoinPieceRefusesNamesThatLeaveTheFolder) {
    std::filesystem::path out;
    for (const char* bad : {"", ".", "..", "a/b", "/abs"}) EXPECT_FALSE(Paths::joinPiece("/d", bad, out)) << bad;
    ASSERT_TRUE(Paths::joinPiece("/d", "1.zip", out));
    EXPECT_EQ(out, std::filesystem::path("/d/1.zip"));
}
