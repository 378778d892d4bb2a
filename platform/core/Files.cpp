/*
 * Implements the Files helpers with std::filesystem for queries and raw POSIX calls for writing
 * and reading. Every write, fsync, rename and removal first asks FileFaults::allow, so tests can
 * stop or starve it. copy and writeAtomic both fill a temporary file beside the destination, fsync
 * and close it, then give it the final name, unlinking the temporary file on any failure. Reads
 * load a whole regular file into one buffer sized from fstat.
 */
#include "platform/core/Files.h"

#include "platform/core/FileFaults.h"
#include "platform/core/TemporaryFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace core {

bool Files::exists(const fs::path& p) {
    std::error_code ec;
    // symlink_status: a dangling symbolic link still counts as existing.
    return fs::exists(fs::symlink_status(p, ec));
}

bool Files::isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool Files::createFolder(const fs::path& p) {
    std::error_code ec;
    // Errors are ignored; the result is judged by what exists afterwards.
    fs::create_directories(p, ec);
    return isFolder(p);
}

bool Files::remove(const fs::path& p) {
    std::error_code ec;
    // Something already absent counts as removed without asking FileFaults, so no operation is
    // counted.
    if (!exists(p)) return true;
    // A whole tree counts as one Remove operation.
    if (!FileFaults::allow(FileFaults::Op::Remove)) return false;
    fs::remove_all(p, ec);
    return !exists(p);
}

std::vector<std::string> Files::list(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A listing error ends the loop, and the names gathered so far are still returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

bool writeAll(int fd, const char* data, size_t left) {
    while (left > 0) {
        // Asked again on each attempt with the bytes still to go, so a short write or an EINTR
        // retry counts as another operation.
        if (!FileFaults::allow(FileFaults::Op::Write, left)) return false;
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is treated as failure, so the loop cannot spin.
        if (n <= 0) return false;
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Moves a finished temporary file to `to` unless something is already there.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (!FileFaults::allow(FileFaults::Op::Rename)) return false;
    // RENAME_NOREPLACE makes the rename fail when the destination exists, so a name that appeared
    // meanwhile is never overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only the errors meaning the flag is unsupported fall back; EEXIST and the rest are failures.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool sync(int fd) {
    return FileFaults::allow(FileFaults::Op::Sync) && ::fsync(fd) == 0;
}

} // namespace

bool Files::copy(const fs::path& from, const fs::path& to) {
    // Checked first, so no temporary file is made for a copy that would be refused anyway.
    if (exists(to)) return false;
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Only regular files are copied; a folder or device is refused.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // The copy appears under its name only once it is whole.
    const fs::path tmp = TemporaryFiles::beside(to);
    // O_EXCL refuses a leftover file of the same name instead of writing into it.
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        // A read of 0 is end of file and leaves ok as it is; a read error has already cleared ok;
        // otherwise ok takes the result of writing the chunk, and a failed write ends the loop.
        if (n <= 0 || !(ok = writeAll(out, buffer, static_cast<size_t>(n)))) break;
    }
    ::close(in);
    // fsync comes before the rename so the name never points at data still only in memory; close
    // runs even after a failure so the descriptor is released.
    ok = ok && sync(out);
    ok = ::close(out) == 0 && ok;
    if (ok) ok = renameNoReplace(tmp, to);
    // Any failure removes the temporary file, so the destination name never shows a partial copy.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool Files::writeAtomic(const fs::path& p, std::string_view bytes) {
    const fs::path tmp = TemporaryFiles::beside(p);
    // O_TRUNC, unlike copy's O_EXCL, reuses a leftover temporary file of the same name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    ok = ok && sync(fd);
    ok = ::close(fd) == 0 && ok;
    // Unlike copy, the rename replaces an existing file at p, so the name holds either the old
    // bytes or all of the new ones.
    if (ok) ok = FileFaults::allow(FileFaults::Op::Rename) && ::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool Files::writeAtomic(const fs::path& p, const std::vector<uint8_t>& bytes) {
    return writeAtomic(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {
// Reads a whole file straight into one buffer of its size. Opened without
// waiting: a named pipe in a file's place would hold the opening until a
// writer came; it is then refused like any other file that is not regular.
template <class Buffer> std::optional<Buffer> readInto(const fs::path& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Buffer out;
    // Sized once from fstat; the loops below settle the real length.
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // End of file before the buffer is full means the file shrank; the final resize cuts the
        // buffer to what was read.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // A file that grew while being read: take the rest too.
    char more[65536];
    // Runs only when the buffer was filled exactly; each append grows out and got alike, so it
    // reads on until end of file. A file whose fstat size is 0 is read entirely here.
    for (ssize_t n; got == out.size() && (n = ::read(fd, more, sizeof more)) > 0;
         got += static_cast<size_t>(n))
        out.insert(out.end(), more, more + n);
    ::close(fd);
    out.resize(got);
    return out;
}
} // namespace

std::optional<std::string> Files::read(const fs::path& p) {
    return readInto<std::string>(p);
}

std::optional<std::vector<uint8_t>> Files::readBytes(const fs::path& p) {
    return readInto<std::vector<uint8_t>>(p);
}

std::optional<uint64_t> Files::size(const fs::path& p) {
    std::error_code ec;
    // Follows symbolic links; a folder or a missing file gives an error and so nullopt.
    auto n = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    return n;
}

bool Files::rename(const fs::path& from, const fs::path& to) {
    if (!FileFaults::allow(FileFaults::Op::Rename)) return false;
    std::error_code ec;
    // std::filesystem::rename replaces an existing file at `to`.
    fs::rename(from, to, ec);
    return !ec;
}

} // namespace core
