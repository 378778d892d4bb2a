#include "app/ZipExtractor.h"

#include "platform/core/FileFaults.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/TemporaryFiles.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An open file descriptor, closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

  private:
    int fd_;
};

struct Entry {
    std::vector<std::string> pieces; // path below the folder, each piece checked
    bool folder = false;
    unz64_file_pos position{};
};

// The pieces of an entry name, or nullopt when the name could reach outside
// the folder: empty, absolute, with a backslash, or with an empty, "." or ".." piece.
std::optional<std::vector<std::string>> safePieces(std::string name, bool& folder) {
    folder = !name.empty() && name.back() == '/';
    if (folder) name.pop_back();
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return std::nullopt;
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        std::string piece =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        fs::path unused;
        if (!core::Paths::joinPiece("x", piece, unused)) return std::nullopt;
        pieces.push_back(std::move(piece));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return pieces;
}

bool isLink(const unz_file_info64& info) {
    auto mode = static_cast<mode_t>(info.external_fa >> 16);
    return (mode & S_IFMT) == S_IFLNK;
}

// The current entry's name; nullopt when unreadable or holding a NUL.
std::optional<std::string> currentName(unzFile zip, unz_file_info64& info) {
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    std::vector<char> buffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    std::string name(buffer.data(), info.size_filename);
    if (name.find('\0') != std::string::npos) return std::nullopt;
    return name;
}

// Opens (creating when missing) the folder `piece` inside `parent`, never
// through a link.
Fd openFolder(int parent, const std::string& piece) {
    if (::mkdirat(parent, piece.c_str(), 0755) != 0 && errno != EEXIST) return Fd();
    return Fd(::openat(parent, piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        if (!core::FileFaults::allow(core::FileFaults::Op::Write, size)) return false;
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads the current entry into a file beside `leaf` in `folder`, then renames
// it over `leaf` (a rename replaces a link instead of following it). The
// written file, still open for the flush; invalid on failure.
Fd writeEntry(unzFile zip, int folder, const std::string& leaf, const ZipExtractor::Limits& limits,
              uint64_t& total) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return Fd();
    std::string part = core::TemporaryFiles::nameFor(leaf);
    Fd out(::openat(folder, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    bool ok = out.valid();
    uint64_t written = 0;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0) break;
        written += n > 0 ? static_cast<uint64_t>(n) : 0;
        total += n > 0 ? static_cast<uint64_t>(n) : 0;
        ok = n > 0 && written <= limits.maxEntryBytes && total <= limits.maxTotalBytes &&
             writeAll(out.get(), buffer.data(), static_cast<size_t>(n));
    }
    // Closing checks the CRC once the whole entry was read.
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
    ok = ok && core::FileFaults::allow(core::FileFaults::Op::Rename) &&
         ::renameat(folder, part.c_str(), folder, leaf.c_str()) == 0;
    if (!ok && out.valid()) ::unlinkat(folder, part.c_str(), 0);
    return ok ? std::move(out) : Fd();
}

bool sync(int fd) {
    return core::FileFaults::allow(core::FileFaults::Op::Sync) && ::fsync(fd) == 0;
}

// What an extraction wrote below its root: the folders, opened once each
// (never through a link), and the files not yet flushed. Flushing them all
// together lets the file system commit them at once instead of file by file.
class WrittenTree {
  public:
    explicit WrittenTree(Fd root) { folders_[""] = std::move(root); }

    // The folder of the first `count` pieces, created when missing; -1 on failure.
    int folder(const std::vector<std::string>& pieces, size_t count) {
        // Deep trees are flushed and closed early rather than holding many descriptors.
        if (folders_.size() + count > kMaxOpen && !flush()) return -1;
        std::string key;
        int at = folders_[""].get();
        for (size_t i = 0; i < count; ++i) {
            key += "/" + pieces[i];
            auto it = folders_.find(key);
            if (it == folders_.end()) {
                Fd dir = openFolder(at, pieces[i]);
                if (!dir.valid()) return -1;
                it = folders_.emplace(key, std::move(dir)).first;
            }
            at = it->second.get();
        }
        return at;
    }

    bool addFile(Fd file) {
        files_.push_back(std::move(file));
        return files_.size() < kMaxOpen || flush();
    }

    // Flushes the files, then every open folder; all but the root are closed.
    bool flush() {
        bool ok = true;
        // Start every file's write-back first, then wait for each.
        for (Fd& file : files_)
            ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        for (Fd& file : files_)
            ok = ok && sync(file.get());
        files_.clear();
        for (auto& [key, fd] : folders_)
            ok = ok && sync(fd.get());
        Fd root = std::move(folders_[""]);
        folders_.clear();
        folders_[""] = std::move(root);
        return ok;
    }

  private:
    static constexpr size_t kMaxOpen = 64;
    std::map<std::string, Fd> folders_;
    std::vector<Fd> files_;
};

} // namespace

ZipExtractor::ZipExtractor(Limits limits) : limits_(limits) {}

ZipExtractor::~ZipExtractor() {
    closeArchive();
}

bool ZipExtractor::openArchive(const fs::path& path) {
    closeArchive();
    archive_ = unzOpen64(path.c_str());
    return archive_ != nullptr;
}

bool ZipExtractor::closeArchive() {
    if (!archive_) return false;
    unzClose(archive_);
    archive_ = nullptr;
    return true;
}

bool ZipExtractor::extractAll(const fs::path& folder, bool overwrite) {
    if (!archive_) return false;
    unzFile zip = archive_;

    // Every entry is checked before anything is written.
    std::vector<Entry> entries;
    uint64_t declared = 0;
    int step = unzGoToFirstFile(zip);
    for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
        if (entries.size() >= limits_.maxEntries) {
            core::Log::warn("zip: more than " + std::to_string(limits_.maxEntries) + " entries; refused");
            return false;
        }
        unz_file_info64 info{};
        auto name = currentName(zip, info);
        Entry entry;
        auto pieces = name ? safePieces(*name, entry.folder) : std::nullopt;
        if (!pieces || isLink(info)) {
            // Entry names come from the archive (perhaps a server's): logged only as safe text.
            core::Log::warn("zip: refused entry " + (name ? "\"" + core::Log::safeText(*name) + "\""
                                                          : std::string("without a name")));
            return false;
        }
        declared += info.uncompressed_size;
        if (info.uncompressed_size > limits_.maxEntryBytes || declared > limits_.maxTotalBytes) {
            core::Log::warn("zip: entry \"" + core::Log::safeText(*name) +
                            "\" exceeds the size limit; refused");
            return false;
        }
        entry.pieces = std::move(*pieces);
        if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) return false;
        entries.push_back(std::move(entry));
    }
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        core::Log::warn("zip: the archive's list of entries is damaged; refused");
        return false;
    }

    if (!core::Files::createFolder(folder)) return false;
    Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.valid()) return false;
    WrittenTree written(std::move(root));

    uint64_t total = 0;
    for (const Entry& entry : entries) {
        size_t depth = entry.folder ? entry.pieces.size() : entry.pieces.size() - 1;
        int at = written.folder(entry.pieces, depth);
        if (at < 0) return false;
        if (entry.folder) continue;
        const std::string& leaf = entry.pieces.back();
        struct stat existing {};
        if (!overwrite && ::fstatat(at, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) continue;
        if (unzGoToFilePos64(zip, &entry.position) != UNZ_OK) return false;
        Fd file = writeEntry(zip, at, leaf, limits_, total);
        if (!file.valid()) {
            core::Log::warn("zip: could not extract \"" + core::Log::safeText(leaf) + "\"");
            return false;
        }
        if (!written.addFile(std::move(file))) return false;
    }
    // Only what this archive wrote is flushed: the caller may delete the archive next.
    return written.flush();
}
