#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The names under which the program writes a file before it renames it into
// place: "NAME.tmp-PID-N" beside the target, PID the writer's process and N a
// count within it. A process killed part way leaves such a file behind; the
// next process to hold the home removes them.
class TemporaryFiles {
  public:
    // A name for `target`'s temporary file that no other writer uses.
    static std::string nameFor(const std::string& target);
    static std::filesystem::path beside(const std::filesystem::path& target);
    // The writer's process id when `name` is one of these names.
    static std::optional<long> writerOf(std::string_view name);
    // Removes the temporary files of other processes below `folder`, at any
    // depth, following no link; the caller holds the home, so their writers
    // are gone. Returns how many were removed.
    static size_t removeLeftBelow(const std::filesystem::path& folder);
    // The same for a folder the home's lock does not cover: only the
    // temporaries of writers that no longer run are removed.
    static size_t removeLeftByGoneBelow(const std::filesystem::path& folder);
    // Whether a process of that id runs.
    static bool isRunning(long pid);

  private:
    static size_t removeBelow(const std::filesystem::path& folder, bool onlyGone);
};

} // namespace core
