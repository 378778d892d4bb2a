#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Saved recordings: MP3 files in Caches/SaveRecorders named by the moment of
// saving and the preset, "yyyy-MM-dd-HH-mm-ss" + two-digit preset + ".mp3"
// (characters 0-9 are the title, 19-20 the preset number).
class SavedRecording {
  public:
    static std::filesystem::path folder();
    // Name for preset k at `wallTime`, in the process clock's time zone.
    static std::string nameFor(int k, double wallTime);
    static std::string nameForNow(int k);
    // Copies an MP3 under the saved name for now; never replaces an existing
    // file. The saved path (also when a file of that name already holds the
    // same voice), or nullopt when the voice could not be kept.
    static std::optional<std::string> keep(const std::string& mp3Path, int k);
    // Encodes `source` to MP3 and keeps it; nullopt when either step failed.
    static std::optional<std::string> encodeAndKeep(const std::string& source, int k);
};
