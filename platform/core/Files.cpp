#include "platform/core/Files.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace core {

bool Files::exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool Files::isFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool Files::createFolder(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    return isFolder(p);
}

bool Files::remove(const fs::path& p) {
    std::error_code ec;
    fs::remove_all(p, ec);
    return !exists(p);
}

std::vector<std::string> Files::list(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Files::copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (exists(to)) return false;
    return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

bool Files::writeAtomic(const fs::path& p, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    fs::path tmp = p;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* data = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), p.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool Files::writeAtomic(const fs::path& p, const std::vector<uint8_t>& bytes) {
    return writeAtomic(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> Files::read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in || isFolder(p)) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

std::optional<std::vector<uint8_t>> Files::readBytes(const fs::path& p) {
    auto text = read(p);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<uint64_t> Files::size(const fs::path& p) {
    std::error_code ec;
    auto n = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    return n;
}

bool Files::rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

} // namespace core
