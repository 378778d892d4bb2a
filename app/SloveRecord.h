#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// MP3 encoding of a sound file of 16-bit samples with LAME, constant 24 kbit/s.
class SloveRecord {
  public:
    // Encodes the samples of the WAV or CAF file at `path` (found through its
    // own header, at its own rate) into the scratch file "downloadFile.mp3" in
    // Caches/Mp3Recorders and returns that path. Returns nullopt, leaving no
    // scratch file, when the input cannot be read or the encoder fails (the
    // reason goes to the log).
    static std::optional<std::string> toMp3(const std::string& path);

    static std::filesystem::path outputPath();

  private:
    // The MP3 bytes of the file, or nullopt with the reason in `why`.
    static std::optional<std::vector<uint8_t>> encodeFile(const std::string& path, std::string& why);
};
