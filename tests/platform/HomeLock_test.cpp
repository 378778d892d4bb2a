/*
 * Tests a lock that claims a home folder for one holder at a time. Constructing a lock creates the
 * folder and its lock file and reports Held, InUse or Failed, with a problem text. Destroying the
 * holder lets the next lock succeed. A refused lock names the holding process only when the lock
 * file holds digits alone.
 */
#include "platform/core/HomeLock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <unistd.h>

using core::HomeLock;

TEST(HomeLockTest, OneHolderAtATimeTheSecondLearnsWhoAndTheLockPassesOnRelease) {
    testsupport::TempHome home;
    // This folder does not exist yet, so constructing the lock must also create it.
    auto dir = home.path() / "fresh";
    auto first = std::make_unique<HomeLock>(dir);
    ASSERT_EQ(first->status(), HomeLock::Status::Held) << first->problem();
    EXPECT_EQ(first->path(), dir / HomeLock::kFileName);

    // flock locks belong to the open file, so a second opening conflicts even in one process.
    HomeLock second(dir);
    EXPECT_EQ(second.status(), HomeLock::Status::InUse);
    EXPECT_NE(second.problem().find(dir.string()), std::string::npos) << second.problem();
    EXPECT_NE(second.problem().find("process " + std::to_string(::getpid())), std::string::npos)
        << second.problem();

    // Destroying the first holder releases the lock, so a new lock can take it.
    first.reset();
    HomeLock third(dir);
    EXPECT_TRUE(third.held()) << third.problem();
}

TEST(HomeLockTest, AHomeThatCannotBeMadeFailsSayingWhy) {
    testsupport::TempHome home;
    auto file = home.path() / "plain-file";
    ASSERT_TRUE(std::ofstream(file) << "x");
    // The parent path is a regular file, so the home folder cannot be created.
    HomeLock lock(file / "home");
    EXPECT_EQ(lock.status(), HomeLock::Status::Failed);
    EXPECT_NE(lock.problem().find("cannot create the home folder"), std::string::npos) << lock.problem();
}

// The holder's id is read from the lock file, which anything may have
// written: only digits are told, never other bytes (terminal escapes).
TEST(HomeLockTest, TheHolderIsToldOnlyWhenTheFileHoldsAProcessNumber) {
    testsupport::TempHome home;
    auto dir = home.path() / "home";
    const std::pair<std::string, std::string> table[] = {
        {"4242\n", " (process 4242)"},
        {"\x1b]0;owned\x07\n", ""},
        {"12 34\n", ""},
        {"", ""},
    };
    for (const auto& [bytes, told] : table) {
        SCOPED_TRACE(bytes);
        // first is destroyed at the end of each pass, which frees the lock for the next row.
        HomeLock first(dir);
        ASSERT_TRUE(first.held()) << first.problem();
        // Overwrites the lock file, so the second lock reads exactly these bytes as the holder's
        // id.
        ASSERT_TRUE(std::ofstream(first.path(), std::ios::trunc) << bytes);
        HomeLock second(dir);
        ASSERT_EQ(second.status(), HomeLock::Status::InUse);
        EXPECT_EQ(second.problem(), "the home " + dir.string() + " is in use by another velnorit" + told);
    }
}
