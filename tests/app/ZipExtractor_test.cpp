/*
 * Exercises ZipExtractor's open, extractAll and close on archives built with writeZip. The cases
 * cover the overwrite switch, missing and broken archives, and entries that would leave the target
 * folder or pass through symbolic links. They also cover caps on entry size, total size and entry
 * count, and damaged entry lists or CRC errors. Refusals are checked by comparing every path under
 * the temporary home before and after, so writing nothing is proven.
 */
#include "app/ZipExtractor.h"
#include "platform/core/Log.h"
#include "tests/app/ZipFixture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <set>

using namespace packtest;

namespace {

class ZipExtractorTest : public ::testing::Test {
  protected:
    // Every path below the temporary home, to show what an extraction wrote.
    std::set<std::string> everything() const {
        std::set<std::string> all;
        for (auto& e : fs::recursive_directory_iterator(home.path()))
            all.insert(fs::relative(e.path(), home.path()).string());
        return all;
    }

    testsupport::TempHome home;
    fs::path zip = home.path() / "in.zip";
    // out sits two folders deep, so it shows whether extraction created missing parents.
    fs::path out = home.path() / "box" / "out";
};

// Without overwrite, the existing voice.json keeps "old" while the other entries are still
// written. The folders for deep/er are created although the archive has no entry for them.
TEST_F(ZipExtractorTest, ExtractsFilesAndFoldersAndOverwritesOnlyWhenAsked) {
    ASSERT_TRUE(
        writeZip(zip, {{"voice.json", "[1]"}, {"img/", ""}, {"img/a.png", "png"}, {"deep/er/b.mp3", "mp3"}}));
    writeText(out / "voice.json", "old");

    ZipExtractor keep;
    ASSERT_TRUE(keep.openArchive(zip));
    EXPECT_TRUE(keep.extractAll(out, false));
    EXPECT_TRUE(keep.closeArchive());
    EXPECT_EQ(readText(out / "voice.json"), "old");
    EXPECT_EQ(readText(out / "img/a.png"), "png");
    EXPECT_EQ(readText(out / "deep/er/b.mp3"), "mp3");

    ZipExtractor replace;
    ASSERT_TRUE(replace.openArchive(zip));
    EXPECT_TRUE(replace.extractAll(out, true));
    EXPECT_EQ(readText(out / "voice.json"), "[1]");
    // Nothing but the entries: no leftover part files.
    EXPECT_EQ(everything(),
              (std::set<std::string>{"in.zip", "box", "box/out", "box/out/voice.json", "box/out/img",
                                     "box/out/img/a.png", "box/out/deep", "box/out/deep/er",
                                     "box/out/deep/er/b.mp3", "Documents", "Library", "Library/Caches",
                                     "Library/Preferences", "tmp"}));
}

// After a failed open, extract and close also fail, and out is never created.
TEST_F(ZipExtractorTest, MissingOrBrokenArchiveFails) {
    ZipExtractor ex;
    EXPECT_FALSE(ex.openArchive(home.path() / "none.zip"));
    EXPECT_FALSE(ex.extractAll(out, true));
    EXPECT_FALSE(ex.closeArchive());
    writeText(zip, "not a zip at all");
    EXPECT_FALSE(ex.openArchive(zip));
    EXPECT_FALSE(ex.extractAll(out, true));
    EXPECT_FALSE(fs::exists(out));
}

// Each entry is paired with a good one. Mode 0120777 marks the last entry as a symbolic link whose
// target is "/etc".
TEST_F(ZipExtractorTest, RefusesArchivesWithEntriesThatLeaveTheFolder) {
    const std::vector<ZipItem> hostile = {
        {"../x", "escaped"},
        {"/tmp/velnorit-abs-x", "abs"},
        {"a/../../x", "escaped"},
        {"..", "dots"},
        {"a\\..\\x", "bs"},
        {"", "empty"},
        {"./x", "dot"},
        {"a//x", "empty piece"},
        {"../", ""},
        {"link", "/etc", 0120777},
    };
    for (const ZipItem& bad : hostile) {
        SCOPED_TRACE(bad.name);
        // Each case gets a new archive rather than one left from the previous case.
        fs::remove(zip);
        // A good entry first: a refused archive writes nothing at all.
        ASSERT_TRUE(writeZip(zip, {{"good.txt", "good"}, bad}));
        auto before = everything();
        ZipExtractor ex;
        ASSERT_TRUE(ex.openArchive(zip));
        EXPECT_FALSE(ex.extractAll(out, true));
        EXPECT_EQ(everything(), before);
        // The absolute path lies outside the home, so the before and after sets would not show it.
        EXPECT_FALSE(fs::exists("/tmp/velnorit-abs-x"));
    }
}

// Refusal must cover both parts: the link entry is not written, and the later file does not pass
// through it into outside.
TEST_F(ZipExtractorTest, RefusesALinkEntryFollowedByAFileThroughIt) {
    fs::path outside = home.path() / "outside";
    fs::create_directories(outside);
    ASSERT_TRUE(writeZip(zip, {{"evil", outside.string(), 0120777}, {"evil/x", "through the link"}}));
    ZipExtractor ex;
    ASSERT_TRUE(ex.openArchive(zip));
    EXPECT_FALSE(ex.extractAll(out, true));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(out / "evil"));
}

// a.txt is a link to a file outside, and sub is a link to the outside folder, both made before
// extraction.
TEST_F(ZipExtractorTest, NeverWritesThroughLinksAlreadyInTheFolder) {
    fs::path outside = home.path() / "outside";
    writeText(outside / "secret", "keep me");
    fs::create_directories(out);
    fs::create_symlink(outside / "secret", out / "a.txt");
    fs::create_directory_symlink(outside, out / "sub");

    ASSERT_TRUE(writeZip(zip, {{"a.txt", "new"}}));
    ZipExtractor ex;
    ASSERT_TRUE(ex.openArchive(zip));
    // The link at a.txt is replaced by a regular file, and its target keeps its text.
    EXPECT_TRUE(ex.extractAll(out, true));
    EXPECT_EQ(readText(outside / "secret"), "keep me");
    EXPECT_FALSE(fs::is_symlink(out / "a.txt"));
    EXPECT_EQ(readText(out / "a.txt"), "new");

    fs::remove(zip);
    ASSERT_TRUE(writeZip(zip, {{"sub/x", "through the link"}}));
    // The same extractor is opened again without a closeArchive between the runs.
    ASSERT_TRUE(ex.openArchive(zip));
    EXPECT_FALSE(ex.extractAll(out, true));
    EXPECT_FALSE(fs::exists(outside / "x"));
}

TEST_F(ZipExtractorTest, CapsEntryAndTotalSize) {
    struct Case {
        std::vector<ZipItem> items;
        bool ok;
    };
    const Case cases[] = {
        {{{"a", std::string(100, 'a')}, {"b", std::string(50, 'b')}}, true},
        {{{"a", std::string(101, 'a')}}, false},
        {{{"a", std::string(80, 'a')}, {"b", std::string(80, 'b')}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items.size());
        fs::remove(zip);
        fs::remove_all(out);
        ASSERT_TRUE(writeZip(zip, c.items));
        // The three numbers are per-entry bytes, total bytes and entries. 100 + 50 exactly meets
        // both byte caps, 101 exceeds the entry cap, and 80 + 80 = 160 exceeds the total.
        ZipExtractor ex({100, 150, 1000});
        ASSERT_TRUE(ex.openArchive(zip));
        EXPECT_EQ(ex.extractAll(out, true), c.ok);
    }
}

// An archive of more entries than the cap is refused before anything is
// written, and the log says why.
TEST_F(ZipExtractorTest, CapsTheNumberOfEntries) {
    std::vector<std::string> lines;
    // The sink records the log lines written during this extraction.
    core::Log::setSink([&](core::Log::Level, const std::string& line) { lines.push_back(line); });
    std::vector<ZipItem> items;
    // 1001 entries is one more than the default cap of 1000.
    for (int i = 0; i < 1001; ++i)
        items.push_back({"e" + std::to_string(i), ""});
    ASSERT_TRUE(writeZip(zip, items));
    ZipExtractor ex;
    ASSERT_TRUE(ex.openArchive(zip));
    EXPECT_FALSE(ex.extractAll(out, true));
    EXPECT_FALSE(fs::exists(out));
    // The sink captures a reference to lines. It is cleared before any ASSERT can return early and
    // leave it pointing at a local that no longer exists.
    core::Log::setSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than 1000 entries"), std::string::npos) << lines[0];

    for (size_t count : {3u, 4u}) {
        SCOPED_TRACE(count);
        fs::remove(zip);
        ASSERT_TRUE(writeZip(zip, std::vector<ZipItem>(items.begin(), items.begin() + count)));
        ZipExtractor capped({100, 150, 3});
        ASSERT_TRUE(capped.openArchive(zip));
        // With a cap of 3, exactly 3 entries pass and 4 are refused.
        EXPECT_EQ(capped.extractAll(out, true), count == 3);
    }
}

// A list of entries damaged after its second entry fails the whole archive:
// the entries before the damage are not reported as the archive.
TEST_F(ZipExtractorTest, DamagedListOfEntriesFailsAndWritesNothing) {
    ASSERT_TRUE(writeZip(zip, {{"voice.json", "[1]"}, {"a.png", "png"}, {"b.mp3", "mp3"}}));
    std::string bytes = readText(zip);
    const std::string header("PK\x01\x02", 4);
    // PK\x01\x02 is the ZIP central directory header. This finds its third occurrence, the header
    // of b.mp3.
    size_t third = bytes.find(header, bytes.find(header, bytes.find(header) + 1) + 1);
    ASSERT_NE(third, std::string::npos);
    // Overwriting a byte of the signature breaks the list after two good entries.
    bytes[third + 2] = 'X';
    writeText(zip, bytes);

    ZipExtractor ex;
    ASSERT_TRUE(ex.openArchive(zip));
    EXPECT_FALSE(ex.extractAll(out, true));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ZipExtractorTest, CrcErrorFailsAndLeavesNoFile) {
    const std::string body = "the quick brown fox jumps over the lazy dog";
    // fox.txt is stored uncompressed, so its text is found in the archive and one byte can be
    // changed. That makes its CRC mismatch.
    ASSERT_TRUE(writeZip(zip, {{"ok.txt", "fine"}, {"fox.txt", body, 0, true}}));
    std::string bytes = readText(zip);
    size_t at = bytes.find(body);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = 'Q';
    writeText(zip, bytes);

    ZipExtractor ex;
    ASSERT_TRUE(ex.openArchive(zip));
    EXPECT_FALSE(ex.extractAll(out, true));
    // ok.txt, which comes before the bad entry, is written. Only the failed fox.txt must be left
    // out.
    ASSERT_TRUE(fs::exists(out));
    for (auto& e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename(), "ok.txt");
}

} // namespace
