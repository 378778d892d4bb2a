/*
 * Lists, locates and deletes the saved MP3s, and reads a title and a preset number back out of a
 * saved name. Listing and deletion keep to names ending in ".mp3", and deletion builds its path
 * through pathOf, so it acts only on a plain name inside the folder.
 */
#include "app/SavedRecordingList.h"

#include "app/SavedRecording.h"
#include "app/StringUtil.h"
#include "app/VoicePreset.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// A saved name holds the date in characters 0-9 and the preset in 19-20.
constexpr size_t kDateLength = 10;
constexpr size_t kPresetAt = 19;
// The two preset characters must fit, so a name shorter than 21 characters has neither title nor
// preset.
constexpr size_t kMinimumLength = kPresetAt + 2;

bool isMp3Name(const std::string& name) {
    // The length check rejects ".mp3" alone, which has no name before the extension.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0;
}

} // namespace

std::vector<std::string> SavedRecordingList::names() {
    std::vector<std::string> names;
    for (const std::string& name : core::Files::list(SavedRecording::folder()))
        if (isMp3Name(name)) names.push_back(name);
    // Names start with the zero-padded date and time, so descending text order puts the newest
    // first.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

std::optional<std::string> SavedRecordingList::pathOf(const std::string& name) {
    fs::path file;
    if (!core::Paths::joinPiece(SavedRecording::folder(), name, file)) return std::nullopt;
    return file.string();
}

bool SavedRecordingList::remove(const std::string& name) {
    auto file = pathOf(name);
    std::error_code ec;
    // symlink_status does not follow a link, so a link or a folder with an ".mp3" name is left
    // alone.
    if (!file || !isMp3Name(name) || !fs::is_regular_file(fs::symlink_status(*file, ec))) return false;
    return fs::remove(*file, ec) && !ec;
}

std::string SavedRecordingList::title(const std::string& name) {
    if (StringUtil::characterCount(name) < kMinimumLength) return name;
    return StringUtil::prefixCharacters(name, kDateLength);
}

std::optional<int> SavedRecordingList::presetNumber(const std::string& name) {
    if (StringUtil::characterCount(name) < kMinimumLength) return std::nullopt;
    // Counts characters, not bytes: a name whose characters 19-20 are "09" passes "09" to
    // VoicePreset::intValue.
    std::string digits = StringUtil::prefixCharacters(StringUtil::dropCharacters(name, kPresetAt), 2);
    return VoicePreset::intValue(digits);
}

std::string SavedRecordingList::imageName(const std::string& name) {
    auto k = presetNumber(name);
    return k ? "index_expression_" + std::to_string(*k) : "";
}
