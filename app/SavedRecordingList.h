#pragma once

#include <optional>
#include <string>
#include <vector>

// The saved recordings as the library lists them: the ".mp3" files of
// Caches/SaveRecorders, whose names carry the saving moment in characters
// 0-9 (the date) and the preset number in characters 19-20.
class SavedRecordingList {
  public:
    // File names, newest first by name.
    static std::vector<std::string> names();
    // The file of a listed name inside SaveRecorders; nullopt for a name that
    // is not a plain file name (a path, "..", empty).
    static std::optional<std::string> pathOf(const std::string& name);
    // Deletes a saved recording; only a plain ".mp3" name inside
    // SaveRecorders is ever deleted. False when nothing was deleted.
    static bool remove(const std::string& name);

    // The row title: the date, or the whole name when it is too short to hold one.
    static std::string title(const std::string& name);
    // The preset number of the name; nullopt when it is too short to hold one.
    static std::optional<int> presetNumber(const std::string& name);
    // "index_expression_<k>" for the preset number; "" when there is none.
    static std::string imageName(const std::string& name);
};
