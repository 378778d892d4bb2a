#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// The library's view of the installed voice packs: the store's pack index
// ("id", "name", "sortOrder", ...) and each pack's voice list, read from the
// files the store wrote. Only packs unpacked whole are listed, one a row in
// the order of their "sortOrder", with no row left for a pack that is missing.
class VoicePackIndex {
  public:
    // The index's packs whose folder is complete, in the order of their
    // "sortOrder" (of packs sharing one, the last in the index; a pack without
    // one is not listed); an empty array when the index is missing or not a
    // JSON array.
    static nlohmann::json loadComplete();
    // The pack shown in left-list row `row` (1-based) of `loadComplete`'s
    // list; null when there is none.
    static const nlohmann::json* packForRow(const nlohmann::json& packs, int row);
    // The voices of that pack, read afresh from its voice list (the "voices"
    // of its first element); an empty array when there is none.
    static nlohmann::json voicesForRow(const nlohmann::json& packs, int row);
    // A number (truncated) or a text's leading integer, as an integer value
    // is read; nullopt for anything else.
    static std::optional<int> integerOf(const nlohmann::json& value);
};
