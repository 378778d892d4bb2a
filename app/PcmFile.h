#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Where the samples of a WAV or CAF file lie and how they are laid out, read
// from the file's own header (its "fmt "/"desc" and "data" chunks).
class PcmFile {
  public:
    struct Layout {
        uint32_t sampleRate = 0;
        uint16_t channels = 0;
        uint16_t bitsPerSample = 0;
        bool isFloat = false;
        bool bigEndian = false;
        uint64_t dataOffset = 0; // first sample byte
        uint64_t dataLength = 0; // sample bytes, cut to what the file holds

        bool isInt16() const { return !isFloat && bitsPerSample == 16 && channels > 0 && sampleRate > 0; }
        uint32_t frameBytes() const { return channels * (bitsPerSample / 8u); }
    };

    // Parses a header from the first `size` bytes of a file of `fileSize` bytes.
    static std::optional<Layout> parse(const uint8_t* bytes, size_t size, uint64_t fileSize);
    // Reads only the head of the file to find its layout.
    static std::optional<Layout> probe(const std::filesystem::path& path);

  private:
    static std::optional<Layout> parseWav(const uint8_t* bytes, size_t size, uint64_t fileSize);
    static std::optional<Layout> parseCaf(const uint8_t* bytes, size_t size, uint64_t fileSize);
};
