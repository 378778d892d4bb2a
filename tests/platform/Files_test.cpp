#include "platform/core/FileFaults.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"
#include "platform/core/TemporaryFiles.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A write whose rename fails (a folder holds the name) leaves the folder as it
// was and no temporary file beside it.
TEST(FilesTest, AtomicWriteWhoseRenameFailsLeavesNoTemporary) {
    testsupport::TempHome home;
    auto target = Paths::documents() / "taken";
    ASSERT_TRUE(Files::createFolder(target / "inside"));
    EXPECT_FALSE(Files::writeAtomic(target, std::string("x")));
    EXPECT_EQ(Files::list(Paths::documents()), std::vector<std::string>{"taken"});
    EXPECT_EQ(Files::list(target), std::vector<std::string>{"inside"});
}

// On a full disk a write and a copy fail, the earlier file stays whole and no
// temporary is left; once there is room again they succeed.
TEST(FilesTest, FullDiskFailsTheWriteAndKeepsTheEarlierFile) {
    testsupport::TempHome home;
    auto file = Paths::documents() / "a", copy = Paths::documents() / "b";
    ASSERT_TRUE(Files::writeAtomic(file, std::string("the earlier file")));
    FileFaults::setSpaceLeft(10);
    EXPECT_FALSE(Files::writeAtomic(file, std::string(11, 'x')));
    EXPECT_FALSE(Files::copy(Paths::documents() / "a", copy));
    EXPECT_TRUE(Files::writeAtomic(file, std::string(10, 'y'))); // exactly what was left
    EXPECT_FALSE(Files::writeAtomic(file, std::string("z")));
    EXPECT_EQ(Files::read(file).value_or(""), std::string(10, 'y'));
    EXPECT_EQ(Files::list(Paths::documents()), std::vector<std::string>{"a"});
    FileFaults::setSpaceLeft(std::nullopt);
    EXPECT_TRUE(Files::copy(file, copy));
}

// A process killed between a write and its rename leaves its temporary file;
// the next holder of the home removes it, and only files of that pattern
// written by other processes.
TEST(FilesTest, KilledWriteLeavesATemporaryThatTheNextRunRemoves) {
    testsupport::TempHome home;
    auto file = Paths::caches() / "Deep" / "er" / "a.json";
    ASSERT_TRUE(Files::createFolder(file.parent_path()));
    ASSERT_TRUE(Files::writeAtomic(file, std::string("whole")));
    // Operations of the write: the bytes, the flush, the rename.
    pid_t pid = ::fork();
    if (pid == 0) {
        FileFaults::killAt(3);
        Files::writeAtomic(file, std::string("cut short"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(Files::read(file).value_or(""), "whole");
    auto names = Files::list(file.parent_path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(TemporaryFiles::writerOf(names[1]));
    EXPECT_EQ(Files::read(file.parent_path() / names[1]).value_or(""), "cut short");

    // This process's own temporaries, names that only look alike, and folders stay.
    auto own = TemporaryFiles::beside(Paths::documents() / "mine");
    const std::vector<std::string> keep{"a.tmp-12",   "a.tmp-x-1", ".tmp-1-2",
                                        "a.tmp-1-2b", "a.tmp--2",  "a.tmp-99999999999999999999-1"};
    for (const auto& name : keep)
        ASSERT_TRUE(Files::writeAtomic(Paths::documents() / name, std::string("k")));
    ASSERT_TRUE(Files::writeAtomic(own, std::string("k")));
    ASSERT_TRUE(Files::createFolder(Paths::documents() / "box.tmp-1-2"));
    ASSERT_TRUE(Files::writeAtomic(Paths::tmp() / "c.wav.tmp-1-7", std::string("left")));

    size_t removed = 0;
    for (const auto& folder : {Paths::documents(), Paths::library(), Paths::tmp()})
        removed += TemporaryFiles::removeLeftBelow(folder);
    EXPECT_EQ(removed, 2u);
    EXPECT_EQ(Files::list(file.parent_path()), std::vector<std::string>{"a.json"});
    EXPECT_TRUE(Files::list(Paths::tmp()).empty());
    for (const auto& name : keep)
        EXPECT_TRUE(Files::exists(Paths::documents() / name)) << name;
    EXPECT_TRUE(Files::exists(own));
    EXPECT_TRUE(Files::isFolder(Paths::documents() / "box.tmp-1-2"));

    // Below a folder no home lock covers, a writer that still runs (process 1)
    // keeps its temporary; the gone writer's goes.
    ASSERT_TRUE(Files::writeAtomic(Paths::tmp() / "d.tmp-1-3", std::string("running")));
    ASSERT_TRUE(Files::writeAtomic(file.parent_path() / names[1], std::string("gone")));
    EXPECT_EQ(TemporaryFiles::removeLeftByGoneBelow(home.path()), 1u);
    EXPECT_TRUE(Files::exists(Paths::tmp() / "d.tmp-1-3"));
    EXPECT_FALSE(Files::exists(file.parent_path() / names[1]));
}

// Only regular files are read, links to them followed; a named pipe in a
// file's place (a settings or defaults file) is refused at once instead of
// holding the reader until someone writes. A read still waiting after a
// minute fails the test and is let go.
TEST(FilesTest, ReadsRegularFilesOnlyAndNeverWaitsOnAPipe) {
    testsupport::TempHome home;
    const auto file = home.path() / "file.json", pipe = home.path() / "pipe.json";
    ASSERT_TRUE(Files::writeAtomic(file, std::string("{}")));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(file, home.path() / "link.json");
    std::filesystem::create_symlink(pipe, home.path() / "link-to-pipe.json");
    const std::pair<std::filesystem::path, std::optional<std::string>> table[] = {
        {file, "{}"},
        {home.path() / "link.json", "{}"},
        {pipe, std::nullopt},
        {home.path() / "link-to-pipe.json", std::nullopt},
        {"/dev/zero", std::nullopt},
        {home.path(), std::nullopt},
    };
    for (const auto& [path, bytes] : table) {
        SCOPED_TRACE(path.string());
        auto reading = std::async(std::launch::async, [path] { return Files::read(path); });
        if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "the read did not end";
            // A reader held at a pipe's opening goes on once a writer comes and goes.
            while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
        EXPECT_EQ(reading.get(), bytes);
    }
}
