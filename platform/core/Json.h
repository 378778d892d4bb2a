#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The one reading of JSON that comes from outside the process (servers,
// files in the home, settings). Text larger than the cap or nested deeper
// than kMaxDepth is refused before it is parsed, so every value it gives
// can be copied, compared and walked recursively without running out of
// stack. Never throws.
class Json {
  public:
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxBytes = 8u << 20;

    // The parsed value; nullopt when the text is not JSON or is refused.
    // `why`, when given, receives the reason of a refusal (no text of the input).
    static std::optional<nlohmann::json> read(std::string_view text, size_t maxBytes = kMaxBytes,
                                              std::string* why = nullptr);
    // The same, with a parser callback that sees each value as it is parsed
    // and may drop it (nlohmann's parser_callback_t): a long list can be cut
    // while it is read, so its dropped entries are never held together.
    static std::optional<nlohmann::json> readFiltered(std::string_view text,
                                                      const nlohmann::json::parser_callback_t& callback,
                                                      size_t maxBytes = kMaxBytes,
                                                      std::string* why = nullptr);
    // The same for a whole file; nullopt also when it cannot be read.
    static std::optional<nlohmann::json> readFile(const std::filesystem::path& path,
                                                  size_t maxBytes = kMaxBytes, std::string* why = nullptr);
    // The text under `key` of an object; nullptr when the value is no
    // object, lacks the key or holds something else there.
    static const std::string* textAt(const nlohmann::json& object, const char* key);
    // Compact text of a value. Text that is not UTF-8 (a file name from an
    // archive, say) is written with U+FFFD in place of its bad bytes, so
    // writing never throws and what is written always reads back.
    static std::string write(const nlohmann::json& value);
    // Nesting of arrays and objects: 0 for a scalar, 1 for [] or {}.
    // Counts no further than `limit` + 1, without recursion.
    static int depthOf(std::string_view text, int limit = kMaxDepth);
};

} // namespace core
