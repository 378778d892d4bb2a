#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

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

// A copy that cannot be finished (here the file-size limit stops the write)
// leaves nothing under the destination's name and no temporary beside it.
TEST(FilesTest, FailedCopyLeavesNoPartialFile) {
    testsupport::TempHome home;
    auto from = Paths::documents() / "big", to = Paths::documents() / "copy";
    ASSERT_TRUE(Files::writeAtomic(from, std::string(200000, 'a')));
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small{65536, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool copied = Files::copy(from, to);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_EQ(Files::list(Paths::documents()), std::vector<std::string>{"big"});
    ASSERT_TRUE(Files::copy(from, to));
    EXPECT_EQ(Files::size(to), 200000u);
}

TEST(PathsTest, JoinPieceRefusesNamesThatLeaveTheFolder) {
    std::filesystem::path out;
    for (const char* bad : {"", ".", "..", "a/b", "/abs"})
        EXPECT_FALSE(Paths::joinPiece("/d", bad, out)) << bad;
    ASSERT_TRUE(Paths::joinPiece("/d", "1.zip", out));
    EXPECT_EQ(out, std::filesystem::path("/d/1.zip"));
}
