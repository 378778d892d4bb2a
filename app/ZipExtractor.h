#pragma once

#include <cstdint>
#include <filesystem>

// Unpacks a ZIP archive into a folder, through minizip.
//
// Everything lands inside the folder: an archive with an entry whose name is
// absolute, holds "..", ".", an empty piece or a backslash, or that is a
// symbolic link, is refused as a whole before anything is written. Files are
// written beside their target and renamed over it, and no link in the folder
// is followed. Entries larger than the limits, and data whose CRC does not
// match, fail the extraction; so does an archive of more entries or more
// bytes in all than the limits allow, before anything is written. A successful extraction has flushed (fsync)
// every file and folder it wrote, and nothing else.
class ZipExtractor {
  public:
    struct Limits {
        uint64_t maxEntryBytes;
        uint64_t maxTotalBytes;
        uint64_t maxEntries;
    };
    // A voice pack holds a voice list and a few dozen small pictures and sounds.
    static constexpr Limits kDefaultLimits{20ull << 20, 100ull << 20, 1000};

    explicit ZipExtractor(Limits limits = kDefaultLimits);
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    // Opens the archive at `path`, closing any earlier one. False when it is
    // missing or not a ZIP archive.
    bool openArchive(const std::filesystem::path& path);
    // Extracts every entry below `folder`, creating it when missing. With
    // `overwrite` off, existing files are left as they are. True only when
    // every entry was written (or kept).
    bool extractAll(const std::filesystem::path& folder, bool overwrite);
    // False when no archive was open.
    bool closeArchive();

  private:
    void* archive_ = nullptr; // minizip's unzFile
    Limits limits_;
};
