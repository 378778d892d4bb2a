#include "platform/core/HomeLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace core {

namespace {

// The holder's process id, as it wrote it; empty when unreadable.
std::string holderOf(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string id(text, static_cast<size_t>(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    for (char c : id)
        if (c < '0' || c > '9') return {};
    return id;
}

} // namespace

HomeLock::HomeLock(const fs::path& home) : path_(home / kFileName) {
    std::error_code ec;
    fs::create_directories(home, ec);
    if (!fs::is_directory(home, ec)) {
        problem_ = "cannot create the home folder " + home.string();
        return;
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        problem_ = "cannot open " + path_.string() + ": " + std::strerror(errno);
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        if (error == EWOULDBLOCK) {
            status_ = Status::InUse;
            std::string holder = holderOf(fd_);
            problem_ = "the home " + home.string() + " is in use by another velnorit" +
                       (holder.empty() ? "" : " (process " + holder + ")");
        } else {
            problem_ = "cannot lock " + path_.string() + ": " + std::strerror(error);
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    status_ = Status::Held;
    // Tells a second process who holds the home; the lock holds without it too.
    std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        ssize_t written = ::pwrite(fd_, id.data(), id.size(), 0);
        (void)written;
    }
}

HomeLock::~HomeLock() {
    // Closing the file releases the lock; the file stays for the next process.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace core
