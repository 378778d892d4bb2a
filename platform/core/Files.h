#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// File operations that report failure as a value and never throw.
class Files {
  public:
    static bool exists(const std::filesystem::path& p);
    static bool isFolder(const std::filesystem::path& p);
    static bool createFolder(const std::filesystem::path& p); // with parents; true if it exists after
    static bool remove(const std::filesystem::path& p);       // file or folder tree; true if gone after
    static std::vector<std::string> list(const std::filesystem::path& dir); // names, sorted
    // Copies a file through a temporary file beside the destination, so that a
    // failed copy leaves nothing under its name; never replaces an existing one.
    static bool copy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Writes through a temporary file beside the target and a rename.
    static bool writeAtomic(const std::filesystem::path& p, std::string_view bytes);
    static bool writeAtomic(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);
    // Reads a whole file into memory (never mapped); nullopt when unreadable.
    static std::optional<std::string> read(const std::filesystem::path& p);
    static std::optional<std::vector<uint8_t>> readBytes(const std::filesystem::path& p);
    static std::optional<uint64_t> size(const std::filesystem::path& p);
    static bool rename(const std::filesystem::path& from, const std::filesystem::path& to);
};

} // namespace core
