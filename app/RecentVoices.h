#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>

// The voices last sent from the library: the user-defaults array "useArray"
// of voice dictionaries ("name", "image", "mp3"), newest first, at most ten,
// no two with the same "name". A voice put at the head is announced with
// "updateUseArray". Pack voices are loaded with their files as they lie in the
// current home.
class RecentVoices {
  public:
    static constexpr const char* kKey = "useArray";
    static constexpr const char* kUpdateNotification = "updateUseArray";
    static constexpr size_t kLimit = 10;

    // The stored list; an empty array when absent or not an array.
    static nlohmann::json load();
    // Puts `voice` at the head, dropping the older entry of the same name and
    // whatever lies past the tenth.
    static void putFirst(const nlohmann::json& voice);
    // Removes entry `index` of the stored list (nothing is announced); false,
    // with nothing stored, when there is no such entry.
    static bool removeAt(size_t index);

  private:
    static void store(const nlohmann::json& list);
};
