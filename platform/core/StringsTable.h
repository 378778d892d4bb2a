#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// A localized strings table: UTF-8 text of entries `"key" = "value";`, with
// /* */ and // comments, the escapes \" \\ \n \t \r and \uXXXX (two of them,
// a surrogate pair, for a character past U+FFFF; a lone half reads as
// U+FFFD), and the short form `"key";` (value = key). Keys may also be bare
// words. A malformed entry is skipped up to the end of the line it starts on;
// the entries around it still count. Quoted texts may span lines.
class StringsTable {
  public:
    static StringsTable parse(std::string_view text);
    // nullopt when the file cannot be read.
    static std::optional<StringsTable> load(const std::filesystem::path& path);

    std::optional<std::string> find(const std::string& key) const;
    // The value, or the key itself when the table has none.
    std::string lookup(const std::string& key) const;
    size_t size() const { return entries_.size(); }

  private:
    std::map<std::string, std::string> entries_;
};

} // namespace core
